/*
 * Writes, reads and removes a short text note holding the game counts before and after an import.
 * All three get its name from ImportIndexNotePath, and a note that fails a check on reading counts
 * as absent, not as an error.
 */
#include "databases/native/ImportIndexNote.h"

#include "core/util/PathHelpers.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/WriterMarks.h"
#include "platform/AtomicFile.h"
#include "platform/FileWriters.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <sstream>
#include <sys/stat.h>

namespace talvorn {

namespace {

constexpr char kHead[] = "talvorn import 1";
// Two ten-digit counts make a note of 49 bytes, so a longer file than this is refused before
// memory is set aside for it.
constexpr uint64_t kLongestNote = 256;

} // namespace

std::wstring ImportIndexNotePath(const std::wstring& headerPath)
{
    return NativePath(WriterMarkBase(headerPath) + L".import-index");
}

void WriteImportIndexNote(const std::wstring& headerPath, int gamesBefore, int gamesAfter)
{
    // Growing from 100 to 150 games gives the lines "talvorn import 1", "games 100 150" and "end".
    // The last line lets the reader notice a note that was cut short.
    const std::string text =
        std::string(kHead) + "\ngames " + std::to_string(gamesBefore) + " " + std::to_string(gamesAfter) + "\nend\n";
    // Flushed and renamed into place, its folder flushed (CSideFile::Place).
    ReplaceSideFile(ImportIndexNotePath(headerPath), NativePath(headerPath),
                    [&text](CFile& file) { file.Write(text.data(), text.size()); });
}

std::optional<ImportIndexNote> ReadImportIndexNote(const std::wstring& headerPath)
{
    CFile file;
    if (!file.TryOpen(ImportIndexNotePath(headerPath), CFile::modeRead | CFile::modeNoFollow)) return std::nullopt;
    // One that no writer of the family could have written tells of no
    // import of theirs.
    struct stat info { };
    // Asks the open descriptor, not the path, so the owner checked is that of the very file read
    // below.
    if (::fstat(file.Descriptor(), &info) != 0 || !MayHaveWrittenFor(info.st_uid, FamilyFilePaths(headerPath)))
        return std::nullopt;
    if (file.GetLength() > kLongestNote) return std::nullopt;
    std::string text(static_cast<size_t>(file.GetLength()), '\0');
    text.resize(file.Read(text.data(), text.size()));
    std::istringstream in(text);
    std::string head;
    std::string word;
    std::string end;
    ImportIndexNote note;
    // An import adds at least one game: "games 100 150" passes, "games 100 100" does not.
    if (!std::getline(in, head) || head != kHead || !(in >> word >> note.gamesBefore >> note.gamesAfter) ||
        word != "games" || !(in >> end) || end != "end" || note.gamesBefore < 0 || note.gamesAfter <= note.gamesBefore)
        return std::nullopt;
    return note;
}

void RemoveImportIndexNote(const std::wstring& headerPath)
{
    const std::wstring path = ImportIndexNotePath(headerPath);
    // The folder is flushed only after a removal, so that the name does not come back after a
    // crash.
    if (RemoveFile(WideToUtf8(path))) SyncFolderOf(path);
}

} // namespace talvorn
