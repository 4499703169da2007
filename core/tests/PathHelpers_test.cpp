/*
 * Checks path splitting, extension replacement, the listing of parent folders, native separators
 * and URL recognition. Most tests walk a table of inputs and expected results and print the input
 * when a row fails. Backslash and slash paths are mixed throughout because both count as
 * separators, though not always with the same result.
 */
#include "core/util/PathHelpers.h"
#include "core/util/ProgramFiles.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

namespace talvorn {

namespace {

TEST(PathHelpers, DirectoryAndFileNameParts)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* directory;
        const wchar_t* fileName;
    };
    // A backslash at the split is dropped from the directory, while a slash is kept. The split
    // comes at the last separator of either kind: "a/b\c" gives "a/b" and "c".
    const Case cases[] = {
        {L"\\My Documents\\a.pgn", L"\\My Documents", L"a.pgn"},
        {L"\\a.pgn", L"", L"a.pgn"},
        {L"a.pgn", L"", L"a.pgn"},
        {L"/home/u/a.pgn", L"/home/u/", L"a.pgn"}, // a slash stays
        {L"C:a.pgn", L"C:", L"C:a.pgn"},           // so does a colon
        {L"dir\\", L"dir", L""},
        {L"/", L"/", L""},
        {L"", L"", L""},
        {L"a/b\\c", L"a/b", L"c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetDirectoryPart(c.path), c.directory) << c.path;
        EXPECT_EQ(GetFileNamePart(c.path), c.fileName) << c.path;
    }
}

TEST(PathHelpers, Extensions)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* extension; // the text from FindFileExtension on
        const wchar_t* changed;   // ChangeFileExtension with "pgi"
    };
    // A dot starts no extension when a separator or a space follows it, as in "\dir.x\file" and
    // "a.b c". A dot at the very end is reused, so "game." becomes "game.pgi" and not "game..pgi".
    const Case cases[] = {
        {L"game.pgn", L"pgn", L"game.pgi"},
        {L"game", L"", L"game.pgi"},
        {L"\\dir.x\\file", L"", L"\\dir.x\\file.pgi"},
        {L"/dir.x/file", L"", L"/dir.x/file.pgi"},
        {L"a.b c", L"", L"a.b c.pgi"},
        {L"a b.pgn", L"pgn", L"a b.pgi"},
        {L"x.tar.gz", L"gz", L"x.tar.pgi"},
        {L"game.", L"", L"game.pgi"},
        {L"", L"", L".pgi"},
    };
    for (const Case& c : cases) {
        const std::wstring path = c.path;
        // FindFileExtension gives an index. Without an extension it has to be the path's length,
        // since substr throws for anything larger.
        EXPECT_EQ(path.substr(FindFileExtension(path)), c.extension) << c.path;
        EXPECT_EQ(ChangeFileExtension(path, L"pgi"), c.changed) << c.path;
    }
}

TEST(PathHelpers, ParentFolders)
{
    struct Case {
        const wchar_t* path;
        bool includePath;
        std::vector<std::wstring> folders;
    };
    // Folders run from the outermost inwards, and includePath adds the path itself at the end. A
    // doubled slash makes no extra entry: "/a//b/" gives "/a" and "/a//b".
    const Case cases[] = {
        {L"\\a\\b\\c.pgn", true, {L"\\a", L"\\a\\b", L"\\a\\b\\c.pgn"}},
        {L"\\a\\b\\c.pgn", false, {L"\\a", L"\\a\\b"}},
        {L"/a/b/c.pgn", true, {L"/a", L"/a/b", L"/a/b/c.pgn"}},
        {L"/a//b/", false, {L"/a", L"/a//b"}},
        {L"c.pgn", true, {L"c.pgn"}},
        {L"C:", false, {}},
        {L"C:\\x", false, {L"C:"}},
        {L"", false, {}},
    };
    for (const Case& c : cases) {
        // The entry already in the list shows that new folders are inserted in front of existing
        // ones, not appended and not replacing them.
        std::vector<std::wstring> folders = {L"kept"};
        CollectParentFolders(c.path, folders, c.includePath);
        std::vector<std::wstring> expected = c.folders;
        expected.push_back(L"kept");
        EXPECT_EQ(folders, expected) << c.path;
    }
    EXPECT_EQ(GetFolderOfPath(L"\\a\\b"), L"\\a");
    EXPECT_EQ(GetFolderOfPath(L"/a/"), L"/a");
    EXPECT_EQ(GetFolderOfPath(L"/a"), L"");
}

TEST(PathHelpers, NativePathAndUrls)
{
    EXPECT_EQ(NativePath(L"ECO\\eco.krcod"), L"ECO/eco.krcod");
    // The override lives outside this test, so it is set again after the lookup to keep this
    // folder from reaching tests that run later in the same process.
    SetProgramFolderOverride(L"/opt/talvorn");
    EXPECT_EQ(GetProgramFolderFile(L"ECO\\eco.krcod"), L"/opt/talvorn/ECO/eco.krcod");
    SetProgramFolderOverride(L"");
    struct Case {
        const wchar_t* text;
        bool url;
    };
    // The scheme is matched without regard to case, and a space anywhere in the rest rules the
    // text out. An empty host fails for http but passes for file, whose path follows the third
    // slash.
    const Case cases[] = {
        {L"http://example.org/x.pgn", true},
        {L"HTTPS://example.org", true},
        {L"ftp://host", true},
        {L"file:///tmp/a.pgn", true},
        {L"http://", false},
        {L"http:///path", false},
        {L"/tmp/a.pgn", false},
        {L"C:\\a.pgn", false},
        {L"ssh://host", false},
        {L"://host", false},
        {L"http://a b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInternetUrl(c.text), c.url) << c.text;
}

} // namespace

} // namespace talvorn
