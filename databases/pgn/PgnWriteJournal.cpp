/*
 * Writes, reads back and removes the undo journal of a PGN write, and words the message about a
 * write that was undone. The journal is a fixed sequence of text lines, then the raw old bytes,
 * then an end line, so writer and reader must change together. Reading checks first who could have
 * written it, then its size, then each field against its range and the file's length, and hands
 * out a journal only when all of that holds.
 */
#include "databases/pgn/PgnWriteJournal.h"

#include "core/util/PathHelpers.h"
#include "databases/native/DamagedFileException.h"
#include "databases/native/JournalTrust.h"
#include "platform/AtomicFile.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <sstream>
#include <typeinfo>

namespace talvorn {

namespace {

// The reader compares this line whole, so a journal with another number at its end is refused and
// not parsed.
constexpr char kHead[] = "talvorn pgn undo 1";
constexpr char kEnd[] = "end";
// Beyond the bytes written over, the journal's lines take this at most.
constexpr uint64_t kLongestLines = 4096;

// Shared by writer and reader, so the words cannot drift apart. A new Kind needs a row here:
// without one its journal would get no kind line and be refused on reading.
constexpr std::pair<PgnWriteJournal::Kind, const char*> kKindNames[] = {{PgnWriteJournal::Kind::Import, "import"},
                                                                        {PgnWriteJournal::Kind::Save, "save"},
                                                                        {PgnWriteJournal::Kind::Replace, "replace"}};

// A failure of the journal, which is no file the user knows, is told as
// one of the PGN file.
template <class Work>
void NamingTheFile(const std::wstring& pgnPath, const Work& work)
{
    try {
        work();
    } catch (const CFileException& failure) {
        // The exact type is tested because rethrowing a derived exception as a plain
        // CFileException would lose its own message. Failures that name another file also pass
        // unchanged.
        if (typeid(failure) == typeid(CFileException) && failure.m_fileName == PgnWriteJournalPath(pgnPath))
            throw CFileException(failure.m_cause, failure.m_osError, pgnPath);
        throw;
    }
}

} // namespace

std::wstring PgnWriteJournalPath(const std::wstring& pgnPath) { return NativePath(pgnPath) + L".undo"; }

void WritePgnWriteJournal(const std::wstring& pgnPath, const PgnWriteJournal& journal)
{
    std::string text = std::string(kHead) + "\n";
    for (const auto& [kind, name] : kKindNames) {
        if (kind == journal.kind) text += std::string("kind ") + name + "\n";
    }
    // A save into a file of 5,000 bytes and 12 games gives the lines "length 5000", "games 12",
    // "kept 0", "game -1" and "bytes 0 0".
    text += "length " + std::to_string(journal.length) + "\ngames " + std::to_string(journal.games) + "\nkept " +
        std::to_string(journal.kept) + "\ngame " + std::to_string(journal.game) + "\nbytes " +
        std::to_string(journal.offset) + " " + std::to_string(journal.oldBytes.size()) + "\n";
    // Stored raw, line breaks included; the count written before them tells the reader where they
    // end.
    text += journal.oldBytes;
    text += std::string("\n") + kEnd + "\n";
    // Flushed, renamed into place and its name flushed (CSideFile::Place).
    NamingTheFile(pgnPath, [&] {
        ReplaceSideFile(PgnWriteJournalPath(pgnPath), NativePath(pgnPath),
                        [&text](CFile& file) { file.Write(text.data(), text.size()); });
    });
}

std::optional<PgnWriteJournal> ReadPgnWriteJournal(const std::wstring& pgnPath, uint64_t fileLength)
{
    const std::wstring path = PgnWriteJournalPath(pgnPath);
    CFile file;
    if (!OpenJournalToRead(file, path, L"write")) return std::nullopt;
    // Applied only when a writer of the file could have written it.
    RequireWrittenByWriterOf(file.Descriptor(), path, {NativePath(pgnPath)});
    const uid_t owner = OwnerOfOpenFile(file.Descriptor(), path);
    const auto refuse = [&path]() -> std::optional<PgnWriteJournal> {
        throw CDamagedFileException(path, L"the journal of an interrupted write makes no sense");
    };
    const uint64_t length = file.GetLength();
    // The old bytes come from the file itself, so an honest journal cannot be longer than the file
    // plus its lines. Checking this first also bounds the buffer allocated below.
    if (length > fileLength + kLongestLines) return refuse();
    std::string text(static_cast<size_t>(length), '\0');
    text.resize(file.Read(text.data(), text.size()));
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHead) return refuse();
    PgnWriteJournal journal;
    std::string kind;
    std::string word;
    // Read wider than the int fields they end in, so that a value beyond int reaches the range
    // check below.
    long long games = -1, kept = -1, game = -2;
    uint64_t count = 0;
    if (!(in >> word >> kind) || word != "kind") return refuse();
    bool known = false;
    for (const auto& [value, name] : kKindNames) {
        if (kind == name) {
            journal.kind = value;
            known = true;
        }
    }
    // The single get() takes just the line break after the count, so the old bytes start exactly
    // there even when the first of them is a space or a line break.
    if (!known || !(in >> word >> journal.length) || word != "length" || !(in >> word >> games) || word != "games" ||
        !(in >> word >> kept) || word != "kept" || !(in >> word >> game) || word != "game" ||
        !(in >> word >> journal.offset >> count) || word != "bytes" || in.get() != '\n')
        return refuse();
    // -1 is allowed for game alone: it is the default, which stands when no game is being
    // replaced.
    if (games < 0 || games > 0x7FFFFFFF || kept < 0 || kept > 0x7FFFFFFF || game < -1 || game > 0x7FFFFFFF)
        return refuse();
    journal.games = static_cast<int>(games);
    journal.kept = static_cast<int>(kept);
    journal.game = static_cast<int>(game);
    // The bytes lie within the file's old length, which the file still
    // holds: an append only lengthens it, a write in place does not change
    // it. A journal that names more is not applied.
    if (count > journal.length || journal.offset > journal.length - count) return refuse();
    // The journal agrees with itself here but not with the file, so the refusal is a different one
    // that also names the journal's owner.
    if (journal.length > fileLength) RefuseBytesOutside(path, owner, NativePath(pgnPath), fileLength);
    // The count is at most the old length, and that at most the file's length, so this allocation
    // is bounded too.
    journal.oldBytes.resize(static_cast<size_t>(count));
    // The line break and end line after the bytes show that the journal is whole: one cut short
    // anywhere before them is refused.
    if (!in.read(journal.oldBytes.data(), static_cast<std::streamsize>(count)) || in.get() != '\n' ||
        !std::getline(in, line) || line != kEnd)
        return refuse();
    return journal;
}

void RemovePgnWriteJournal(const std::wstring& pgnPath)
{
    const std::wstring path = PgnWriteJournalPath(pgnPath);
    NamingTheFile(pgnPath, [&] { RemoveSideFile(path, L"write"); });
    // Without this a power cut could bring the removed journal back, and the next open would undo
    // a write already committed.
    SyncFolderOf(path);
}

std::wstring DescribeUndoneWrite(const PgnWriteJournal& journal, const std::wstring& pgnPath)
{
    const std::wstring before = L"; the database is as it was before";
    switch (journal.kind) {
    case PgnWriteJournal::Kind::Import:
        // With kept at 0 the file is back in its old state. With kept at 40 the message tells of
        // the first 40 games and leaves out "as it was before", since the rewrite for them stays.
        if (journal.kept == 0)
            return L"an import into " + pgnPath + L" was interrupted: none of its games were kept" + before;
        return L"an import into " + pgnPath + L" was interrupted: its first " + std::to_wstring(journal.kept) +
            L" games were kept (the file was rewritten in UTF-8 for them), the rest were not";
    case PgnWriteJournal::Kind::Save:
        return L"saving a game into " + pgnPath + L" was interrupted: the game was not kept" + before;
    case PgnWriteJournal::Kind::Replace:
        // The game is counted from 0 in the journal and from 1 for the user: 6 is told as game 7.
        return L"replacing game " + std::to_wstring(journal.game + 1) + L" of " + pgnPath +
            L" was interrupted: the game was not replaced" + before;
    }
    return {};
}

} // namespace talvorn
