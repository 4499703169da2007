/*
 * Writes the game on the board to one backup file and reads it back after a restart. The file is a
 * "%backup" line of facts followed by the game as PGN text. Saving builds the bytes, replaces the
 * file and only then stores the move and the changed flag in the settings. Loading starts from
 * those settings, lets a facts line in the file override them, parses the game and goes to the
 * remembered move last. Failures to write or read come back as a report or notice, not as an
 * exception.
 */
#include "app/GameBackup.h"

#include "core/binary/GameHeaderForm.h"
#include "core/chess/Game.h"
#include "core/pgn/PgnFileText.h"
#include "core/pgn/PgnGame.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <filesystem>

namespace talvorn {

namespace {

constexpr std::wstring_view kFactsLine = L"%backup ";
constexpr std::wstring_view kDatabaseField = L"database=";

std::wstring AutosavePath(const std::wstring& folder) { return folder + L"/" + kAutosaveFileName; }

// A CException with an empty text falls through to what(), like any other exception.
std::wstring MessageOf(const std::exception& failure)
{
    if (const auto* own = dynamic_cast<const CException*>(&failure)) {
        std::wstring text = own->GetMessageText();
        if (!text.empty()) return text;
    }
    return Utf8ToWide(failure.what());
}

bool FileExists(const std::wstring& path)
{
    std::error_code error;
    // The error_code form does not throw for a path that cannot be examined; such a path counts as
    // missing.
    return std::filesystem::exists(std::filesystem::path(WideToUtf8(path)), error);
}

// Writes for example "%backup move=12 changed=1 game=4 header=00000000000000ff database=my
// games.pgn". The origin fields are written together or not at all, since ReadFactsLine accepts an
// origin only when all three are there.
std::wstring FactsLine(const CBackupFacts& facts)
{
    std::wstring line = std::wstring(kFactsLine) + L"move=" + std::to_wstring(facts.m_moveOrdinal) + L" changed=" +
        (facts.m_changed ? L"1" : L"0");
    if (facts.m_running) line += L" running=1";
    // The path ends the line: it may hold blanks, but no line break.
    if (const auto& origin = facts.m_origin; origin && origin->m_number >= 0 && !origin->m_database.empty() &&
        origin->m_database.find_first_of(L"\r\n") == std::wstring::npos) {
        // Sixteen hexadecimal digits, the most 64 bits need, and the terminator.
        wchar_t print[17];
        std::swprintf(print, 17, L"%016llx", static_cast<unsigned long long>(origin->m_headerPrint));
        line += L" game=" + std::to_wstring(origin->m_number) + L" header=" + print + L" " +
            std::wstring(kDatabaseField) + origin->m_database;
    }
    // An empty line after it: a game starts after an empty line.
    return line + L"\n\n";
}

// A whole decimal or hexadecimal number of the field, else nothing.
std::optional<unsigned long long> ReadNumber(const std::wstring& text, int base, unsigned long long limit)
{
    // wcstoull alone would also accept leading blanks, a sign or "0x", and would turn "-1" into a
    // huge value. Twenty characters are enough for the largest 64-bit decimal number.
    if (text.empty() || text.size() > 20 || !std::all_of(text.begin(), text.end(), [base](wchar_t c) {
            return (c >= L'0' && c <= L'9') || (base == 16 && ((c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F')));
        }))
        return std::nullopt;
    // wcstoull sets errno on overflow but does not clear it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text.c_str(), &end, base);
    if (errno != 0 || end != text.c_str() + text.size() || value > limit) return std::nullopt;
    return value;
}

// The facts of the line after "%backup "; fields it does not know are passed
// over, a field it cannot read keeps its default.
CBackupFacts ReadFactsLine(std::wstring_view line)
{
    CBackupFacts facts;
    CGameOrigin origin;
    bool hasNumber = false, hasPrint = false;
    while (!line.empty()) {
        // Must be tested before the line is split at blanks: the database field takes the whole
        // rest, so "database=my games.pgn" gives "my games.pgn". Fields written after it would
        // become part of the path.
        if (line.starts_with(kDatabaseField)) {
            origin.m_database = std::wstring(line.substr(kDatabaseField.size()));
            break;
        }
        const size_t blank = line.find(L' ');
        const std::wstring_view field = line.substr(0, blank);
        // Only the view moves on; `field` still points into the same text. Without a further blank
        // the line becomes empty and the loop ends.
        line.remove_prefix(blank == std::wstring_view::npos ? line.size() : blank + 1);
        const size_t equals = field.find(L'=');
        if (equals == std::wstring_view::npos) continue;
        const std::wstring_view name = field.substr(0, equals);
        const std::wstring value(field.substr(equals + 1));
        if (name == L"move") {
            // The INT_MAX limit makes the cast to int exact; a larger number is treated as
            // unreadable.
            if (const auto number = ReadNumber(value, 10, INT_MAX)) facts.m_moveOrdinal = static_cast<int>(*number);
        } else if (name == L"changed") {
            facts.m_changed = value == L"1";
        } else if (name == L"running") {
            facts.m_running = value == L"1";
        } else if (name == L"game") {
            if (const auto number = ReadNumber(value, 10, INT_MAX)) {
                origin.m_number = static_cast<int>(*number);
                hasNumber = true;
            }
        } else if (name == L"header") {
            if (const auto print = ReadNumber(value, 16, ULLONG_MAX)) {
                origin.m_headerPrint = *print;
                hasPrint = true;
            }
        }
    }
    // A number without its header print or path could not be matched to a game again, so a partial
    // origin is dropped.
    if (hasNumber && hasPrint && !origin.m_database.empty()) facts.m_origin = std::move(origin);
    return facts;
}

} // namespace

// Hashes the bytes WriteGameHeader produces, so equal headers give equal prints. A change to that
// byte form changes the prints, and those in existing backups no longer match.
uint64_t HeaderFingerprint(const CGameHeader& header)
{
    CMemFile stream;
    WriteGameHeader(stream, header);
    // FNV-1a, 64 bits.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char byte : stream.Bytes()) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string BackupBytes(const CGame& game, const CBackupFacts& facts)
{
    return WideToUtf8(FactsLine(facts) + WritePgnGame(game));
}

// Keeps only the move and the changed flag; running state and origin live in the file's facts line
// alone.
void StoreBackupFacts(CSettingsStore& settings, const CBackupFacts& facts)
{
    settings.SetInt(kMoveIndexKey, facts.m_moveOrdinal);
    settings.SetInt(kGameChangedKey, facts.m_changed ? 1 : 0);
}

std::optional<CUnwrittenFile> SaveAutosave(const CGame& game, const CBackupFacts& facts, CSettingsStore& settings,
                                           const std::wstring& folder)
{
    const std::wstring path = AutosavePath(folder);
    try {
        const std::string bytes = BackupBytes(game, facts);
        ReplaceFileAtomically(path, [&](CFile& file) { file.Write(bytes.data(), bytes.size()); });
        // Comes after the replacement: if that throws, the settings keep the values stored before.
        StoreBackupFacts(settings, facts);
        return std::nullopt;
    } catch (const std::exception& failure) {
        const std::wstring reason = WriteFailureReason(failure);
        std::fprintf(stderr, "talvorn: the backup %s was not written: %s\n", WideToUtf8(path).c_str(),
                     WideToUtf8(reason).c_str());
        return CUnwrittenFile{L"The game on the board", path, reason};
    }
}

std::optional<CUnwrittenFile> SaveAutosave(const CGame& game, CSettingsStore& settings, const std::wstring& folder)
{
    // Knows only the current move; the other facts keep the defaults of CBackupFacts, whatever was
    // saved before.
    CBackupFacts facts;
    facts.m_moveOrdinal = game.GetCurrentNodeOrdinal();
    return SaveAutosave(game, facts, settings, folder);
}

CBackupFacts LoadAutosave(CGame& game, const CSettingsStore& settings, const std::wstring& folder, std::wstring* notice)
{
    const std::wstring path = AutosavePath(folder);
    const std::wstring name = std::wstring(L"The backup ") + kAutosaveFileName;
    CBackupFacts facts;
    // These values hold for a file without a facts line. A facts line replaces them as a whole, so
    // a field missing there gets its default and not the setting.
    facts.m_moveOrdinal = settings.GetInt(kMoveIndexKey, 0);
    facts.m_changed = settings.GetInt(kGameChangedKey, 0) != 0;
    std::wstring problem;
    try {
        // Asked before opening, since opening something like a pipe for reading can block.
        if (IsOtherThanRegularFile(path)) {
            problem = name + L" is not a regular file: it was not read, and the game is not backed up there.";
        } else if (FileExists(path)) {
            CFile file;
            file.Open(path, CFile::modeRead);
            std::string bytes(static_cast<size_t>(std::min<uint64_t>(file.GetLength(), kMaxAutosaveBytes)), '\0');
            // Read may deliver fewer bytes than the length promised; the unused zero bytes must
            // go, or the search for a zero below would report damage.
            bytes.resize(file.Read(bytes.data(), bytes.size()));
            char beyond = 0;
            // One more byte shows that the file goes on past what was read, as when it is longer
            // than kMaxAutosaveBytes.
            bool damagedAfter = file.Read(&beyond, 1) != 0;
            // Text from the first zero byte on is dropped, and the game before it can still be
            // restored.
            if (const size_t zero = bytes.find('\0'); zero != std::string::npos) {
                bytes.resize(zero);
                damagedAfter = true;
            }
            std::wstring text = DecodePgnBytes(bytes);
            // The program's lines come first; a file of another program has none.
            size_t gameStart = 0;
            while (gameStart < text.size() && text[gameStart] == L'%') {
                const size_t end = std::min(text.find(L'\n', gameStart), text.size());
                std::wstring_view line(text.data() + gameStart, end - gameStart);
                if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
                if (line.starts_with(kFactsLine)) facts = ReadFactsLine(line.substr(kFactsLine.size()));
                // On a last line without a line break this lands one past the end: "%backup
                // move=3" has 14 characters and gives 15. The std::min at the parse brings it back
                // to 14, because substr throws beyond the size.
                gameStart = end + 1;
            }
            // Parsed into a separate game, so a failed parse leaves the caller's game as it was.
            CGame stored;
            if (!ParsePgnGame(std::wstring_view(text).substr(std::min(gameStart, text.size())), &stored)) {
                problem = name + L" holds no readable game: a new game was started.";
                // The new game is neither changed nor any database's.
                facts.m_changed = false;
                facts.m_origin.reset();
            } else {
                game.Assign(stored);
                if (damagedAfter)
                    problem = name + L" is damaged after its game: the game was restored, the rest ignored.";
            }
        }
    } catch (const std::exception& failure) {
        problem = name + L" could not be read (" + MessageOf(failure) + L"): a new game was started.";
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "talvorn: %s: %s\n", WideToUtf8(path).c_str(), WideToUtf8(problem).c_str());
        if (notice != nullptr) *notice = problem;
    }
    // Must follow Assign, because the ordinal counts the nodes of the restored game. It also runs
    // when no backup was read, on the game the caller passed in.
    game.GoToNodeOrdinal(facts.m_moveOrdinal);
    return facts;
}

} // namespace talvorn
