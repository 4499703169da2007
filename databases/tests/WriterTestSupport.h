#pragma once
// Helpers of the tests that interrupt writers of either format: a database
// opened by its file's kind, an import as dbtool makes it, a folder's files
// kept and put back, and a parameterised test's name made of its case's
// words.

#include "databases/native/ImportIndexNote.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"
#include "databases/pgn/PgnGameDatabase.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace talvorn::writertest {

// A ".pgn" path opens as a PGN file, any other as a native family.
inline std::unique_ptr<CGameDatabase> OpenByExtension(const std::wstring& path, bool create, bool readOnly)
{
    if (path.ends_with(L".pgn")) {
        auto database = std::make_unique<CPGNGameDatabase>();
        database->Open(path, create, readOnly);
        return database;
    }
    auto database = std::make_unique<CNativeGameDatabase>();
    database->Open(path, create, readOnly);
    return database;
}

// The notes an open said, whichever its format.
inline std::vector<std::wstring> TakeNotes(CGameDatabase& database)
{
    if (auto* pgn = dynamic_cast<CPGNGameDatabase*>(&database)) return pgn->TakeNotes();
    if (auto* native = dynamic_cast<CNativeGameDatabase*>(&database)) return native->TakeNotes();
    return {};
}

// The games from `first` on imported as dbtool imports them: appended in
// one transaction, then a native family's position index brought up to
// date (one thread).
inline void ImportAsDbtool(const std::wstring& path, const std::vector<CGame>& games, size_t first)
{
    if (path.ends_with(L".pgn")) {
        CPGNGameDatabase database;
        database.Open(path, false, false);
        database.BeginBulkAppend();
        for (size_t i = first; i < games.size(); ++i)
            database.AppendGame(games[i]);
        database.EndBulkAppend();
        return;
    }
    {
        CNativeGameDatabase database;
        database.Open(path, false, false);
        database.BeginBulkAppend();
        for (size_t i = first; i < games.size(); ++i)
            database.AppendGame(games[i]);
        database.EndBulkAppend(true);
    }
    UpdatePositionIndex(path, 1);
    RemoveImportIndexNote(path);
}

// `to` holds a copy of the files of `from` and nothing else.
inline void CopyFolderFiles(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), to / entry.path().filename());
}

// "Save Game into a .krh" as a test name: "SaveGameintoakrh".
inline std::string TestNameOf(const char* words)
{
    std::string name;
    for (const char* c = words; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

} // namespace talvorn::writertest
