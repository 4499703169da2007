// dbtool: imports, exports, counts, searches, deletes and compacts games of
// any database the program opens through the format registries (the native
// family by its "krh" file, PGN files with their offset index). Game numbers
// count from 1; errors exit 1 and name the file and the reason. Damage that a
// command worked around (a search that fell back to a slower source) is
// reported on stderr as a warning.

#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnImportReport.h"
#include "core/pgn/PgnReader.h"
#include "core/util/CodePage.h"
#include "core/util/PathHelpers.h"
#include "core/util/ProgressJob.h"
#include "core/util/TextUtilities.h"
#include "databases/CreatedFamily.h"
#include "databases/FileFormats.h"
#include "databases/HeaderSearchMask.h"
#include "databases/native/ImportIndexNote.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"
#include "databases/pgn/ParallelPgnReader.h"
#include "databases/pgn/PgnGameDatabase.h"
#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/FileWriteLock.h"
#include "platform/RegularFile.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolInput.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <malloc.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace talvorn;

namespace {

constexpr char kUsage[] = "usage: dbtool import SRC DEST | export DB OUT.pgn | count DB\n"
                          "       find DB [--white T] [--black T] [--player T] [--event T] [--eco A00-E99]\n"
                          "               [--year FROM-TO] [--result 1-0|0-1|1/2-1/2] [--min-elo N]\n"
                          "       position DB \"<FEN>\" | delete DB N... | compact DB [--despite-damage]\n"
                          "       replace DB N SRC (game N becomes the first game of SRC)\n"
                          "       add-text DB FILE [--title T] (FILE's bytes become a text record, titled T or\n"
                          "               FILE's name without its extension)\n"
                          "       text DB N (title and document of text record N)\n"
                          "options: --password TEXT (a protected container's password)\n"
                          "         --overwrite (a container may replace files of its entries' names)\n"
                          "exit status: 0 done; 1 failed (the file and the reason are named); 2 a bad argument;\n"
                          "         3 (import) done, but a game was damaged: kept as far as it could be read\n"
                          "           (a game cut off inside a comment with the result *) or not kept, each\n"
                          "           named on the error output\n";

// An import that went through but met games it could not keep whole.
constexpr int kDamagedGamesExitCode = 3;

const std::vector<ToolOption> kOptions = {
    {"--password", true}, {"--overwrite"},   {"--despite-damage"}, {"--title", true},
    {"--white", true},    {"--black", true}, {"--player", true},   {"--event", true},
    {"--eco", true},      {"--year", true},  {"--result", true},   {"--min-elo", true},
};

// A number argument of a command: refused (exit 2) unless whole and in range.
struct BadArgument { };

int NumberArgument(const char* name, const char* text, long long low, long long high)
{
    const std::optional<long long> value = ParseNumberArgument("dbtool", name, text, low, high);
    if (!value) throw BadArgument();
    return static_cast<int>(*value);
}

// A PGN file in which no game was found and whose first bytes hold control
// characters no text holds (NUL bytes, a program's machine code) is no PGN
// file. Text in any single-byte code page or UTF-8 holds none of them; a
// UTF-16 file, which has NUL bytes, starts with its byte-order mark.
bool LooksBinary(const std::string& path)
{
    CFile file;
    file.Open(Utf8ToWide(path), CFile::modeRead);
    std::string head(64 << 10, '\0');
    head.resize(file.Read(head.data(), head.size()));
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return false;
    return std::any_of(head.begin(), head.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' && byte != '\r' &&
            byte != 0x1A; // the end-of-text mark of old editors
    });
}

void RefuseBinaryPgn(const std::string& path)
{
    if (LooksBinary(path)) throw std::runtime_error(path + " is not a PGN file");
}

bool IsPgn(const std::string& path)
{
    const std::wstring wide = Utf8ToWide(path);
    const size_t dot = FindFileExtension(wide);
    return dot != std::wstring::npos && EqualsNoCase(std::wstring_view(wide).substr(dot), L"pgn");
}

// What the options say to a container that asks while opening.
struct OpenAnswers {
    std::optional<std::wstring> password;
    bool overwrite = false;
};

OpenAnswers& Answers()
{
    static OpenAnswers answers;
    return answers;
}

// The database's notes, as warnings: damage it worked around, and what
// became of a write that was interrupted.
void PrintNotes(CGameDatabase& database)
{
    std::vector<std::wstring> notes;
    if (auto* native = dynamic_cast<CNativeGameDatabase*>(&database)) notes = native->TakeNotes();
    if (auto* pgn = dynamic_cast<CPGNGameDatabase*>(&database)) notes = pgn->TakeNotes();
    for (const std::wstring& note : notes)
        std::fprintf(stderr, "dbtool: warning: %s\n", WideToUtf8(note).c_str());
}

const char* DescribeCause(CFileException::Cause cause)
{
    switch (cause) {
    case CFileException::fileNotFound: return "file not found";
    case CFileException::badPath: return "bad path";
    case CFileException::tooManyOpenFiles: return "too many open files";
    case CFileException::accessDenied: return "access denied";
    case CFileException::invalidFile: return "not a valid file of its kind";
    case CFileException::badSeek: return "seek outside the file";
    case CFileException::hardIO: return "input/output error";
    case CFileException::diskFull: return "disk full";
    case CFileException::endOfFile: return "unexpected end of file";
    default: return "file error";
    }
}

// The message of an error with its reason: a file exception that carries no
// system error and no text of its own gets its cause.
std::string ErrorText(const std::exception& error)
{
    std::string text = error.what();
    const auto* file = dynamic_cast<const CFileException*>(&error);
    const bool described = dynamic_cast<const CDamagedFileException*>(&error) != nullptr;
    if (file != nullptr && !described && file->m_osError == 0 && file->m_cause != CFileException::endOfFile &&
        text == WideToUtf8(file->m_fileName))
        text += std::string(": ") + DescribeCause(file->m_cause);
    if (text.empty()) text = "failed without a message";
    return text;
}

std::unique_ptr<CGameDatabase> OpenDatabase(const std::string& path, bool create, bool readOnly)
{
    CDatabaseOpenContext context;
    bool asked = false;
    context.askPassword = [&](const std::wstring&) {
        asked = true;
        return Answers().password;
    };
    context.confirmOverwrite = [&](const std::wstring& target) {
        if (!Answers().overwrite)
            std::fprintf(stderr, "dbtool: %s exists and is kept (--overwrite replaces it)\n",
                         WideToUtf8(target).c_str());
        return Answers().overwrite;
    };
    context.runWithProgress = [](const std::function<void(CProgressSink&)>& work) { CProgressJob().Run(work); };
    auto database = OpenGameDatabase(Utf8ToWide(path), context, create, readOnly);
    if (!database && asked && !Answers().password)
        throw CFileException(CFileException::accessDenied, 0, Utf8ToWide(path) + L": needs --password");
    if (!database) throw CFileException(CFileException::badPath, 0, Utf8ToWide(path) + L": no database to open");
    if (!create && IsPgn(path) && database->GetGameCount() == 0) RefuseBinaryPgn(path);
    if (const auto* pgn = dynamic_cast<const CPGNGameDatabase*>(database.get())) {
        for (const std::wstring& note : {pgn->SharingNote(), pgn->IndexNote()})
            if (!note.empty()) std::fprintf(stderr, "dbtool: %s\n", WideToUtf8(note).c_str());
    }
    // A database opened to be written that this user may only read is
    // refused before anything is written into it or beside it, with why.
    if (!readOnly && database->IsReadOnly()) throw std::runtime_error(WideToUtf8(database->DescribeReadOnly()));
    return database;
}

// An import into an existing PGN file that fails part way (a full disk) is
// undone whole, but for games stored with a rewrite of the file in UTF-8:
// said beside the error, so the user knows what the file holds.
class CPartialPgnImportNote {
public:
    CPartialPgnImportNote(const std::string& target, const CCreatedFamily& created, const int& games,
                          const CPGNGameDatabase* pgn)
        : m_target(target), m_created(created), m_games(games), m_pgn(pgn)
    { }
    ~CPartialPgnImportNote()
    {
        if (std::uncaught_exceptions() == 0 || m_games == 0 || m_created.Removes()) return;
        const int kept = m_pgn != nullptr ? m_pgn->ImportGamesKept() : 0;
        if (kept == 0)
            std::fprintf(stderr,
                         "dbtool: %s: none of the %d games read were added (nor those named above); the database is "
                         "as it was before the import\n",
                         m_target.c_str(), m_games);
        else
            std::fprintf(stderr,
                         "dbtool: %s: the first %d of the %d games read were added, each whole (stored with the "
                         "file's rewrite in UTF-8); the rest were not\n",
                         m_target.c_str(), kept, m_games);
        if (m_pgn != nullptr && m_pgn->ConvertedFrom())
            std::fprintf(stderr, "dbtool: %s was rewritten from %s in UTF-8 to keep their letters\n", m_target.c_str(),
                         WideToUtf8(DescribeCodePage(*m_pgn->ConvertedFrom())).c_str());
    }
    CPartialPgnImportNote(const CPartialPgnImportNote&) = delete;
    CPartialPgnImportNote& operator=(const CPartialPgnImportNote&) = delete;

private:
    const std::string& m_target;
    const CCreatedFamily& m_created;
    const int& m_games;
    const CPGNGameDatabase* m_pgn;
};

// An import into a native database that fails part way (a full disk) is
// undone whole: said beside the error, with the games it had read, so the
// user knows that none of them, including those named above, were added.
class CFailedNativeImportNote {
public:
    CFailedNativeImportNote(const std::string& target, const int& games) : m_target(target), m_games(games) { }
    ~CFailedNativeImportNote()
    {
        if (std::uncaught_exceptions() == 0 || m_games == 0) return;
        std::fprintf(stderr,
                     "dbtool: %s: none of the %d games read were added (nor those named above); the database is as "
                     "it was before the import\n",
                     m_target.c_str(), m_games);
    }
    CFailedNativeImportNote(const CFailedNativeImportNote&) = delete;
    CFailedNativeImportNote& operator=(const CFailedNativeImportNote&) = delete;

private:
    const std::string& m_target;
    const int& m_games;
};

// Brings a native database's position index up to date after an import,
// so a position search reads the index instead of replaying every game: the
// games imported are added to it (or it is written anew). It runs without
// the database's lock but for a short last step, so the window can save
// games meanwhile. The games are imported whatever happens here: a failure
// is a warning.
void WriteIndexAfterImport(const std::string& target)
{
    // What the import freed goes back to the system first: the index's
    // threads take memory of their own.
    malloc_trim(0);
    try {
        // Another import's index writer may take long: this one says so
        // after the family lock's wait, and leaves the games it stored to be
        // listed later (searches replay them meanwhile), so that nobody
        // interrupts it and stores them again.
        UpdatePositionIndex(Utf8ToWide(target), 0, CFileWriteLock::DefaultWait());
    } catch (const CFileBusyException& busy) {
        std::fprintf(stderr,
                     "dbtool: %s: the games are imported, but the position index was not written (%s); position "
                     "searches replay them until the next import or dbindex lists them\n",
                     target.c_str(), ErrorText(busy).c_str());
    } catch (const CKeptForOwnerException& kept) {
        // Said as every refusal of the sticky bit is, with what the index
        // is until its files' owner writes it.
        const std::string owner = WideToUtf8(UserName(kept.m_owner));
        std::fprintf(stderr,
                     "dbtool: %s: the games are imported, but the position index was not written: %s Position "
                     "searches replay the games it does not list until %s or an administrator writes it (an import "
                     "or dbindex)\n",
                     target.c_str(), ErrorText(kept).c_str(), owner.c_str());
    } catch (const CFileException& error) {
        std::fprintf(stderr, "dbtool: %s: the games are imported, but the position index could not be written (%s)\n",
                     target.c_str(), ErrorText(error).c_str());
    }
}

// Names a game the import did not keep whole, by its number in the source
// (counted from 1) and its players.
void ReportGame(long long number, const PgnPieceNote& note)
{
    std::fprintf(stderr, "%s\n", WideToUtf8(ImportReportLine(number, note.white, note.black, note.problem)).c_str());
}

// Names the piece's games not kept whole; `read` counts the games of the
// pieces before it.
void ReportPiece(long long& read, int pieceGames, const std::vector<PgnPieceNote>& notes)
{
    for (const PgnPieceNote& note : notes)
        ReportGame(read + note.index + 1, note);
    read += pieceGames;
}

// Names a game whose comments, symbols or start the native form did not
// keep as given, with what it changed.
void ReportNotes(long long number, const NativePreparedGame& game)
{
    for (const std::wstring& note : game.notes)
        ReportGame(number, {0, game.white, game.black, note});
}

// What the native form could not keep as it was, never dropped unsaid: the
// counts, and the tags it has no field for by name, with their games.
void PrintTextChanges(const NativeTextChanges& changes)
{
    std::printf(
        ", tags shortened %d, characters written as text %d, games not kept as given %d, clock readings "
        "kept to hundredths %d, tag values in the field's form %d, names in Latin letters %zu, tags not kept %d",
        changes.tagsShortened, changes.charactersAsText, changes.gamesNotKeptAsGiven, changes.clockReadingsCut,
        changes.CountTagFormsChanged(), changes.namesInLatin.size(), changes.CountTagsNotKept());
    const char* separator = ": ";
    for (const auto& [name, games] : changes.tagsNotKept) {
        std::printf("%s%s (%d)", separator, WideToUtf8(name).c_str(), games);
        separator = ", ";
    }
}

// Each tag cut to its field's length, with the number of games it was cut
// in.
void PrintShortenedTags(const NativeTextChanges& changes)
{
    for (const auto& [name, games] : changes.tagsShortenedByName)
        std::printf("tag %s shortened in %d game%s\n", WideToUtf8(name).c_str(), games, games == 1 ? "" : "s");
}

// Each tag value the field writes back in its own form, with the number of
// games.
void PrintTagFormsChanged(const NativeTextChanges& changes)
{
    for (const auto& [form, games] : changes.tagFormsChanged)
        std::printf("tag %s reads back as %s in %d game%s\n", WideToUtf8(form.first).c_str(),
                    WideToUtf8(form.second).c_str(), games, games == 1 ? "" : "s");
}

// Each name the code page could not hold, with the text stored in its place.
void PrintNamesInLatin(const NativeTextChanges& changes)
{
    for (const auto& [given, stored] : changes.namesInLatin)
        std::printf("name \"%s\" stored as \"%s\"\n", WideToUtf8(given).c_str(), WideToUtf8(stored).c_str());
}

// A PGN file rewritten in UTF-8 to keep letters its code page lacked.
void PrintConversion(CGameDatabase& database, const std::string& path)
{
    const auto* pgn = dynamic_cast<CPGNGameDatabase*>(&database);
    if (pgn == nullptr || !pgn->ConvertedFrom()) return;
    std::printf("%s was rewritten from %s in UTF-8, which keeps every letter of its games\n", path.c_str(),
                WideToUtf8(DescribeCodePage(*pgn->ConvertedFrom())).c_str());
}

int Import(const std::string& source, const std::string& target)
{
    // The source is checked before anything is made: a missing or unreadable
    // source leaves no empty database behind.
    std::unique_ptr<CGameDatabase> origin;
    if (IsPgn(source))
        CFile().Open(Utf8ToWide(source), CFile::modeRead);
    else
        origin = OpenDatabase(source, false, true);
    CCreatedFamily created(target);
    // Large blocks (the growing in-memory files, the threads' pieces) come
    // from the heap and freed memory stays with the process: no mapping and
    // unmapping per block, each unmapping interrupting every thread.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    auto destination = OpenDatabase(target, true, false);
    auto* native = dynamic_cast<CNativeGameDatabase*>(destination.get());
    auto* pgn = dynamic_cast<CPGNGameDatabase*>(destination.get());
    if (native) native->BeginBulkAppend();
    if (pgn) pgn->BeginBulkAppend();
    int games = 0;
    int errors = 0;
    long long read = 0;
    std::optional<CPartialPgnImportNote> partial;
    std::optional<CFailedNativeImportNote> undone;
    if (native)
        undone.emplace(target, games);
    else
        partial.emplace(target, created, games, pgn);
    if (IsPgn(source)) {
        // Games are parsed and, for the native database, encoded on worker
        // threads; this thread appends them in file order.
        const size_t workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
        if (native) {
            const bool signatures = native->KeepsSignatures();
            CParallelPgnReader<NativePreparedGame> reader(
                Utf8ToWide(source), workers, [signatures](CGame& game, NativePreparedGame& prepared) {
                    try {
                        prepared = CNativeGameDatabase::PrepareGame(game, signatures);
                        return true;
                    } catch (const CInvalidArgException&) {
                        return false; // too long for the game data file
                    }
                });
            reader.Run([&](CParallelPgnReader<NativePreparedGame>::Piece& piece) {
                errors += piece.errors;
                const long long first = read + 1;
                ReportPiece(read, piece.games, piece.notes);
                for (size_t i = 0; i < piece.items.size(); ++i) {
                    native->AppendPreparedGame(piece.items[i]);
                    ++games;
                    ReportNotes(first + piece.indexes[i], piece.items[i]);
                }
            });
        } else {
            CParallelPgnReader<std::unique_ptr<CGame>> reader(Utf8ToWide(source), workers,
                                                              [](CGame& game, std::unique_ptr<CGame>& item) {
                                                                  item = std::make_unique<CGame>(game);
                                                                  return true;
                                                              });
            reader.Run([&](CParallelPgnReader<std::unique_ptr<CGame>>::Piece& piece) {
                errors += piece.errors;
                ReportPiece(read, piece.games, piece.notes);
                for (const auto& game : piece.items) {
                    destination->AppendGame(*game);
                    ++games;
                }
            });
        }
    } else {
        for (int i = 0; i < origin->GetGameCount(); ++i) {
            if (origin->IsTextRecord(i)) continue;
            CGame game;
            try {
                origin->ReadGame(game, i);
            } catch (const CFileException&) {
                ++errors;
                ReportGame(i + 1, {0, {}, {}, L"cannot be read; not kept"});
                continue;
            }
            if (native) {
                const NativePreparedGame prepared = CNativeGameDatabase::PrepareGame(game, native->KeepsSignatures());
                native->AppendPreparedGame(prepared);
                ReportNotes(i + 1, prepared);
            } else {
                destination->AppendGame(game);
            }
            ++games;
        }
    }
    // The position index is brought up to date below: until it is, an open
    // after a kill says that the games are stored.
    if (native) native->EndBulkAppend(true);
    if (pgn) pgn->EndBulkAppend();
    if (games == 0 && IsPgn(source)) RefuseBinaryPgn(source);
    PrintNotes(*destination);
    created.Keep();
    std::printf("games %d, errors %d", games, errors);
    if (native) PrintTextChanges(native->GetTextChanges());
    std::printf("\n");
    PrintConversion(*destination, target);
    if (native) {
        PrintShortenedTags(native->GetTextChanges());
        PrintTagFormsChanged(native->GetTextChanges());
        PrintNamesInLatin(native->GetTextChanges());
        // The import is done: said before the index work, which a kill may
        // cut short.
        std::fflush(stdout);
        // The database's files are closed (and its lock let go) before the
        // index reads them again.
        destination.reset();
        WriteIndexAfterImport(target);
        RemoveImportIndexNote(Utf8ToWide(target));
    }
    return errors > 0 ? kDamagedGamesExitCode : 0;
}

int Export(const std::string& source, const std::string& target)
{
    auto database = OpenDatabase(source, false, true);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw CFileException(CFileException::accessDenied, 0, Utf8ToWide(target));
    int games = 0;
    for (int i = 0; i < database->GetGameCount(); ++i) {
        if (database->IsTextRecord(i)) continue;
        CGame game;
        database->ReadGame(game, i);
        const std::string text = WideToUtf8(WritePgnGame(game));
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        ++games;
    }
    out.close();
    if (!out) throw CFileException(CFileException::diskFull, 0, Utf8ToWide(target));
    PrintNotes(*database);
    std::printf("games %d\n", games);
    return 0;
}

void PrintList(const CGameIndexList& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        std::printf("%d\n", list.GetAt(i) + 1);
    std::printf("found %d\n", list.GetCount());
}

// A year and an Elo rating as the header's fields hold them.
constexpr long long kLargestYear = 9999;
constexpr long long kLargestRating = 9999;

bool IsEcoCode(const std::string& code)
{
    return code.size() == 3 && code[0] >= 'A' && code[0] <= 'E' && std::isdigit(static_cast<unsigned char>(code[1])) &&
        std::isdigit(static_cast<unsigned char>(code[2]));
}

bool ParseRange(const std::string& text, std::string& from, std::string& to)
{
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    from = text.substr(0, dash);
    to = text.substr(dash + 1);
    return true;
}

// The options that concern opening, which every command takes.
bool IsOpenOption(const std::string& name) { return name == "--password" || name == "--overwrite"; }

int Find(const std::string& path, const ToolCommandLine& line)
{
    CHeaderSearchMask mask;
    for (const auto& [option, text] : line.options) {
        if (IsOpenOption(option)) continue;
        const std::string value = text != nullptr ? text : "";
        const std::wstring wide = Utf8ToWide(value);
        std::string from;
        std::string to;
        if (option == "--white") {
            mask.m_white = wide;
        } else if (option == "--black") {
            mask.m_black = wide;
        } else if (option == "--player") {
            mask.m_white = wide;
            mask.m_ignoreColours = true;
        } else if (option == "--event") {
            mask.SetEvent(wide);
        } else if (option == "--eco" && ParseRange(value, from, to) && IsEcoCode(from) && IsEcoCode(to)) {
            mask.m_ecoFrom = Utf8ToWide(from);
            mask.m_ecoTo = Utf8ToWide(to);
        } else if (option == "--year" && ParseRange(value, from, to)) {
            mask.m_yearFrom = NumberArgument("--year", from.c_str(), 0, kLargestYear);
            mask.m_yearTo = NumberArgument("--year", to.c_str(), 0, kLargestYear);
        } else if (option == "--result") {
            const GameResult result = GameResultFromText(wide);
            mask.m_results = result == GameResult::WhiteWins ? kMaskWhiteWins
                : result == GameResult::BlackWins            ? kMaskBlackWins
                : result == GameResult::Draw                 ? kMaskDraw
                                                             : -1;
            if (mask.m_results < 0) {
                std::fprintf(stderr, "dbtool: --result takes 1-0, 0-1 or 1/2-1/2, not \"%s\"\n", value.c_str());
                return PrintUsage(kUsage);
            }
        } else if (option == "--min-elo") {
            mask.m_ratingMin = NumberArgument("--min-elo", value.c_str(), 0, kLargestRating);
            mask.m_ratingMode = kRatingBoth;
        } else {
            std::fprintf(stderr, "dbtool: find cannot use %s%s%s\n", option.c_str(), text ? " " : "", value.c_str());
            return PrintUsage(kUsage);
        }
    }
    auto database = OpenDatabase(path, false, true);
    PrintList(*database->Search(mask));
    PrintNotes(*database);
    return 0;
}

int Position(const std::string& path, const std::string& fen)
{
    CHeaderSearchMask mask;
    mask.m_positionSearch = true;
    if (!mask.m_position.ReadFEN(Utf8ToWide(fen))) {
        std::fprintf(stderr, "dbtool: cannot read the FEN text \"%s\"\n", fen.c_str());
        return kUsageExitCode;
    }
    if (!mask.m_position.IsValidSetup()) {
        std::fprintf(stderr, "dbtool: the position \"%s\" cannot arise in a game\n", fen.c_str());
        return kUsageExitCode;
    }
    auto database = OpenDatabase(path, false, true);
    PrintList(*database->Search(mask));
    PrintNotes(*database);
    return 0;
}

int Delete(const std::string& path, const std::vector<const char*>& words)
{
    auto database = OpenDatabase(path, false, false);
    std::vector<int> numbers;
    for (const char* word : words) {
        const int number = NumberArgument("a game number", word, 1, std::numeric_limits<int>::max()) - 1;
        if (number >= database->GetGameCount()) {
            std::fprintf(stderr, "dbtool: %s: no game %s\n", path.c_str(), word);
            return 1;
        }
        numbers.push_back(number);
    }
    // Every game goes, or is marked, by one write: a failure part way
    // leaves the database as it was.
    if (auto* pgn = dynamic_cast<CPGNGameDatabase*>(database.get())) {
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        pgn->DeleteGames(numbers);
        std::printf("games %d, removed %zu\n", database->GetGameCount(), numbers.size());
        return 0;
    }
    if (!database->HasCapability(kCapabilityDeletionMarks)) {
        // Removing games renumbers the later ones: go from the back so that
        // every number means the game it meant before the command.
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        for (auto number = numbers.rbegin(); number != numbers.rend(); ++number)
            database->DeleteGame(*number);
        std::printf("games %d, removed %zu\n", database->GetGameCount(), numbers.size());
        return 0;
    }
    int marked = 0;
    if (auto* native = dynamic_cast<CNativeGameDatabase*>(database.get())) {
        marked = native->DeleteGames(numbers);
    } else {
        for (const int number : numbers) {
            CGameHeader header;
            database->ReadHeader(header, number);
            if (header.m_deleted == 0) {
                database->DeleteGame(number);
                ++marked;
            }
        }
    }
    PrintNotes(*database);
    std::printf("games %d, marked %d\n", database->GetGameCount(), marked);
    return 0;
}

int Replace(const std::string& path, const std::string& number, const std::string& source)
{
    const int index = NumberArgument("a game number", number.c_str(), 1, std::numeric_limits<int>::max()) - 1;
    auto origin = OpenDatabase(source, false, true);
    if (origin->GetGameCount() == 0 || origin->IsTextRecord(0)) {
        std::fprintf(stderr, "dbtool: %s: no game to take\n", source.c_str());
        return 1;
    }
    CGame game;
    origin->ReadGame(game, 0);
    auto database = OpenDatabase(path, false, false);
    if (index >= database->GetGameCount()) {
        std::fprintf(stderr, "dbtool: %s: no game %s\n", path.c_str(), number.c_str());
        return 1;
    }
    database->ReplaceGame(game, index);
    PrintNotes(*database);
    std::printf("games %d, replaced %d\n", database->GetGameCount(), index + 1);
    PrintConversion(*database, path);
    return 0;
}

int Compact(const std::string& path, bool despiteDamage)
{
    auto database = OpenDatabase(path, false, false);
    if (auto* native = dynamic_cast<CNativeGameDatabase*>(database.get())) {
        native->AllowCompactingDamage(despiteDamage);
        // Damage found on opening is told before compaction refuses over it.
        PrintNotes(*database);
    }
    std::vector<int> removed;
    database->Compact(removed, nullptr);
    PrintNotes(*database);
    std::printf("games %d, removed %zu\n", database->GetGameCount(), removed.size());
    return 0;
}

int AddText(const std::string& path, const std::string& file, const char* givenTitle)
{
    std::wstring title;
    if (givenTitle != nullptr) {
        title = Utf8ToWide(givenTitle);
    } else {
        title = GetFileNamePart(Utf8ToWide(file));
        const size_t dot = FindFileExtension(title);
        if (dot < title.size()) title.resize(dot - 1);
    }
    CDatabaseText text;
    text.m_title = title;
    const std::string document = ReadInputFile(file);
    text.m_document.assign(document.begin(), document.end());
    auto database = OpenDatabase(path, false, false);
    auto* native = dynamic_cast<CNativeGameDatabase*>(database.get());
    if (native == nullptr) {
        std::fprintf(stderr, "dbtool: %s: this kind of database holds no text records\n", path.c_str());
        return 1;
    }
    const int number = native->AppendText(text);
    PrintNotes(*database);
    std::printf("games %d, text %d\n", database->GetGameCount(), number + 1);
    return 0;
}

int PrintText(const std::string& path, const std::string& number)
{
    const int index = NumberArgument("a record number", number.c_str(), 1, std::numeric_limits<int>::max()) - 1;
    auto database = OpenDatabase(path, false, true);
    if (index >= database->GetGameCount() || !database->IsTextRecord(index)) {
        std::fprintf(stderr, "dbtool: %s: no text record %s\n", path.c_str(), number.c_str());
        return 1;
    }
    CDatabaseText text;
    database->ReadText(text, index);
    std::printf("title: %s\n", WideToUtf8(text.m_title).c_str());
    std::fwrite(text.m_document.data(), 1, text.m_document.size(), stdout);
    PrintNotes(*database);
    return 0;
}

// True when every option given is one of allowed or concerns opening.
bool TakesOnly(const ToolCommandLine& line, std::initializer_list<std::string_view> allowed)
{
    return std::all_of(line.options.begin(), line.options.end(), [&](const auto& option) {
        return IsOpenOption(option.first) || std::find(allowed.begin(), allowed.end(), option.first) != allowed.end();
    });
}

int Run(int argc, char** argv)
{
    ToolCommandLine line;
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "dbtool", kUsage, kOptions, line)) return *end;
    if (const char* password = line.Value("--password")) Answers().password = Utf8ToWide(password);
    Answers().overwrite = line.Has("--overwrite");
    const std::vector<const char*>& words = line.operands;
    if (words.size() < 2) return PrintUsage(kUsage);
    const std::string command = words[0];
    const std::string path = words[1];
    const size_t count = words.size();
    if (command == "find") return count == 2 ? Find(path, line) : PrintUsage(kUsage);
    if (command == "compact" && count == 2 && TakesOnly(line, {"--despite-damage"}))
        return Compact(path, line.Has("--despite-damage"));
    if (command == "add-text" && count == 3 && TakesOnly(line, {"--title"}))
        return AddText(path, words[2], line.Value("--title"));
    if (!TakesOnly(line, {})) return PrintUsage(kUsage);
    if (command == "import" && count == 3) return Import(path, words[2]);
    if (command == "export" && count == 3) return Export(path, words[2]);
    if (command == "count" && count == 2) {
        auto database = OpenDatabase(path, false, true);
        PrintNotes(*database);
        std::printf("games %d\n", database->GetGameCount());
        return 0;
    }
    if (command == "position" && count == 3) return Position(path, words[2]);
    if (command == "delete" && count >= 3)
        return Delete(path, std::vector<const char*>(words.begin() + 2, words.end()));
    if (command == "replace" && count == 4) return Replace(path, words[2], words[3]);
    if (command == "text" && count == 3) return PrintText(path, words[2]);
    return PrintUsage(kUsage);
}

} // namespace

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("dbtool");
    RegisterFileFormats();
    try {
        return Run(argc, argv);
    } catch (const BadArgument&) {
        return kUsageExitCode;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dbtool: %s\n", ErrorText(error).c_str());
        return 1;
    }
}
