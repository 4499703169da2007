/*
 * Runs the logic behind a file list on plain values: column state, header drawing, row texts,
 * sorting, and the resolving of typed paths. Most tests walk a table of cases and print the
 * failing case's input, so one failure doesn't hide the rest. The helpers at the top of the tests
 * that need them build stored blobs, turn pixels into text rows and make entries. The folder
 * reading test touches the disk, and the date test changes the process's time zone for its
 * duration, so both put things back at their end.
 */
#include "widgets/FileListEntries.h"
#include "widgets/ListColumnState.h"
#include "widgets/OwnFileTypes.h"
#include "widgets/ListDrawing.h"
#include "widgets/TypedFilePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <string>
#include <vector>

using namespace talvorn;

namespace {

// Stores the values as four bytes each, lowest byte first, whatever the byte order of the machine.
// The cast to unsigned comes before the shift, so -1 becomes FF FF FF FF. An empty vector stores a
// block of size zero.
void StoreInts(CSettingsStore& store, const std::wstring& key, const std::vector<int32_t>& values)
{
    std::vector<unsigned char> block;
    for (const int32_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
    store.SetBlob(key, block.data(), block.size());
}

TEST(ListColumnState, SavesAndLoadsTheFourKeys)
{
    CSettingsStore store;
    CListColumnState saved(L"ChessDBList");
    // The column count is set before an order is given or a state loaded, because both are checked
    // against it.
    saved.ResetColumnState(3);
    ASSERT_TRUE(saved.SetOrder({2, 0, 1}));
    saved.SetSortColumn(1, false);
    saved.SaveState(store, {50, 0, 70});
    // Three columns at four bytes each make 12.
    EXPECT_EQ(store.GetBlob(L"ChessDBList:ColOrderArray").size(), 12u);
    // The fallback 9 differs from the values saved, so a key that was never written can't pass for
    // a stored one.
    EXPECT_EQ(store.GetInt(L"ChessDBList:SortCol", 9), 1);
    EXPECT_EQ(store.GetInt(L"ChessDBList:IsAscSort", 9), 0);

    CListColumnState loaded(L"ChessDBList");
    loaded.ResetColumnState(3);
    loaded.LoadState(store);
    EXPECT_EQ(loaded.GetOrder(), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(loaded.GetWidths(), (std::vector<int32_t>{50, 0, 70}));
    EXPECT_EQ(loaded.GetSortColumn(), 1);
    EXPECT_FALSE(loaded.IsAscending());
    // The mark is 1 on a column sorted downwards, 0 on one sorted upwards and -1 on a column that
    // isn't the sort column.
    EXPECT_EQ(loaded.SortMark(1), 1);
    EXPECT_EQ(loaded.SortMark(0), -1);

    // A state without a name has no keys to write under, so saving it leaves the store empty.
    CListColumnState nameless;
    nameless.ResetColumnState(3);
    CSettingsStore untouched;
    nameless.SaveState(untouched, {1, 2, 3});
    EXPECT_TRUE(untouched.IsEmpty());
}

// The design width wins over the cap of half the list. With a list of 120 the half is 60, less
// than the design of 80, so the result is 80 even for contents of 300.
TEST(ListColumnState, FittedWidthsFollowTheContentsWithinTheDesignAndHalfTheList)
{
    struct Case {
        int32_t design, content, list, expected;
    } const cases[] = {
        {80, 120, 1000, 120}, // wider contents read whole
        {80, 50, 1000, 80},   // never below the design
        {80, 700, 1000, 500}, // no more than half the list
        {80, 300, 120, 80},   // a narrow list keeps the design
        {0, 90, 1000, 90},    // a column shown later has no design
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittedColumnWidth(c.design, c.content, c.list), c.expected) << c.design << " " << c.content;
}

// A bad order is dropped whole and replaced by the identity, while the sort column is judged on
// its own: the order {1, 1, 0, 2} is refused and its sort column 0 still holds. In {3, 0},
// continuing with 2 and 3 would name column 3 twice, so that block is refused as well.
TEST(ListColumnState, StoredOrdersAndSortColumnsAreCheckedAgainstTheColumns)
{
    struct Case {
        const char* name;
        std::vector<int32_t> order;
        int sortColumn;
        std::vector<int32_t> expectedOrder;
        int expectedSort;
    };
    const std::vector<Case> cases = {
        {"short block continues with the identity", {1, 0}, 3, {1, 0, 2, 3}, 3},
        {"empty block", {}, -1, {0, 1, 2, 3}, -1},
        {"a column twice", {1, 1, 0, 2}, 0, {0, 1, 2, 3}, 0},
        {"a column that does not exist", {0, 1, 2, 7}, 2, {0, 1, 2, 3}, 2},
        {"negative entry", {0, -1, 2, 3}, 1, {0, 1, 2, 3}, 1},
        {"short block naming a later column", {3, 0}, 1, {0, 1, 2, 3}, 1},
        {"sort column not below the count", {0, 1, 2, 3}, 4, {0, 1, 2, 3}, -1},
        {"sort column below -1", {0, 1, 2, 3}, -5, {0, 1, 2, 3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsStore store;
        StoreInts(store, L"L:ColOrderArray", c.order);
        store.SetInt(L"L:SortCol", c.sortColumn);
        CListColumnState state(L"L");
        state.ResetColumnState(4);
        state.LoadState(store);
        EXPECT_EQ(state.GetOrder(), c.expectedOrder);
        EXPECT_EQ(state.GetSortColumn(), c.expectedSort);
        // No direction is stored here, so the sort column shows the ascending mark 0. After a
        // refused sort column of -1 no column matches, and all four marks are -1.
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(state.SortMark(column), column == c.expectedSort ? 0 : -1);
    }
}

TEST(ListColumnState, HiddenColumnsStayHiddenAndTogglesComeBackAtTheirWidth)
{
    // A width of 0 means hidden and is left alone. The callback gets the column's index, so column
    // 1 becomes 100 + 1 = 101.
    std::vector<int32_t> widths = {0, 40, 0};
    OptimiseColumnWidths(widths, [](int column) { return 100 + column; });
    EXPECT_EQ(widths, (std::vector<int32_t>{0, 101, 0}));
    std::vector<int32_t> allHidden = {0, 0};
    OptimiseColumnWidths(allHidden, [](int) { return 100; });
    EXPECT_EQ(allHidden, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(ToggledColumnWidth(0, [] { return 77; }), 77);
    // A negative width counts as hidden too, so toggling shows the column at the measured 77; a
    // positive width toggles to 0.
    EXPECT_EQ(ToggledColumnWidth(-3, [] { return 77; }), 77);
    EXPECT_EQ(ToggledColumnWidth(12, [] { return 77; }), 0);
}

// Pixels lie row after row, so the one at x, y has index y * side + x. The vector must hold at
// least side * side of them.
std::vector<std::string> Rows(const std::vector<bool>& pixels, int side)
{
    std::vector<std::string> rows;
    for (int y = 0; y < side; ++y) {
        std::string row;
        for (int x = 0; x < side; ++x)
            row += pixels[y * side + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Each row of the arrow is two pixels wider than the one nearer the tip: 1, 3, 5 for side 7 and 1,
// 3, 5, 7 for side 8, with the tip in column 4 both times. The arrow pointing down starts one row
// lower than the one pointing up.
TEST(ListDrawing, ArrowsPointUpAndDownInsideTheirSquare)
{
    EXPECT_EQ(Rows(CreateArrowPixels(7, true), 7),
              (std::vector<std::string>{".......", ".......", "....#..", "...###.", "..#####", ".......", "......."}));
    EXPECT_EQ(Rows(CreateArrowPixels(7, false), 7),
              (std::vector<std::string>{".......", ".......", ".......", "..#####", "...###.", "....#..", "......."}));
    EXPECT_EQ(Rows(CreateArrowPixels(8, true), 8),
              (std::vector<std::string>{"........", "........", "....#...", "...###..", "..#####.", ".#######",
                                        "........", "........"}));
    EXPECT_EQ(Rows(CreateArrowPixels(8, false), 8),
              (std::vector<std::string>{"........", "........", "........", ".#######", "..#####.", "...###..",
                                        "....#...", "........"}));
    // Sides too small for the formula's rows stay inside the square.
    for (const int side : {0, 1, 2, 3})
        EXPECT_EQ(CreateArrowPixels(side, false).size(), static_cast<size_t>(side * side));
}

TEST(ListDrawing, HeaderItemAndRowColours)
{
    const CRect item{100, 0, 200, 20};
    EXPECT_EQ(HeaderTextMargin(96), 4);
    // The margin of 4 is taken from both ends of the item: 100 + 4 = 104 and 200 - 4 = 196.
    const CHeaderItemLayout plain = LayOutHeaderItem(item, 30, 96, false, 10);
    EXPECT_EQ(plain.m_text.left, 104);
    EXPECT_EQ(plain.m_text.right, 196);
    EXPECT_TRUE(plain.m_arrow.IsEmpty());
    const CHeaderItemLayout sorted = LayOutHeaderItem(item, 30, 96, true, 10);
    // The arrow follows the title by one margin, 104 + 30 + 4 = 138, and is centred in the height,
    // (20 - 10) / 2 = 5. The text then ends where the arrow begins. For the long title the limit
    // is 196 - 10 = 186.
    EXPECT_EQ(sorted.m_arrow.left, 138);
    EXPECT_EQ(sorted.m_arrow.top, 5);
    EXPECT_EQ(sorted.m_text.right, 138);
    // A long title pushes the arrow no further than the right margin.
    EXPECT_EQ(LayOutHeaderItem(item, 300, 96, true, 10).m_arrow.left, 186);
    // The result equals one part of the first colour and two of the second, cut to whole numbers:
    // (212 + 2 * 255) / 3 = 240.
    EXPECT_EQ(GetAlternateRowColor({212, 208, 200}, {255, 255, 255}), (CRgbColour{240, 239, 236}));
    EXPECT_TRUE(IsBlendedRow(0));
    EXPECT_FALSE(IsBlendedRow(1));
}

// The type text is filled in here because sorting by type compares it; folders get a fixed text
// instead of one made from their name.
CFileListEntry File(const wchar_t* name, int64_t time, uint64_t size, bool folder = false)
{
    CFileListEntry entry{name, folder, time, size, folder ? L"Folder" : GetFileTypeName(name)};
    return entry;
}

// Texts keep about three digits and are cut, not rounded: 10751 / 1024 is 10.499 and reads 10,4k,
// and 1048575 stays at 1023k. An exact multiple such as 1024 shows no decimals, but 1025 gives
// 1,00k.
TEST(FileListEntries, SizeTexts)
{
    const struct {
        uint64_t size;
        const wchar_t* text;
    } cases[] = {
        {0, L"0b"},
        {1023, L"1023b"},
        {1024, L"1k"},
        {1536, L"1,50k"},
        {1025, L"1,00k"},
        {10751, L"10,4k"},
        {102400, L"100k"},
        {123456789, L"117m"},
        {1048575, L"1023k"},
        {uint64_t{3} << 30, L"3g"},
        {(uint64_t{5} << 30) + (uint64_t{1} << 29), L"5,50g"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSizeText(File(L"a.pgn", 0, c.size), L","), c.text) << c.size;
    EXPECT_EQ(FormatSizeText(File(L"a.pgn", 0, 1536), L"."), L"1.50k");
    // An empty decimal separator falls back to the comma. A folder has no size text, whatever its
    // size field holds.
    EXPECT_EQ(FormatSizeText(File(L"a.pgn", 0, 1536), L""), L"1,50k");
    EXPECT_EQ(FormatSizeText(File(L"games", 0, 4096, true), L","), L"");
}

TEST(FileListEntries, DateTextsInTheLocalesPictures)
{
    const char* saved = std::getenv("TZ");
    // The value is copied before setenv, which may make the pointer from getenv invalid. Later the
    // pointer is only compared with null.
    const std::string savedValue = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const int64_t time = 1700000000; // 2023-11-14 22:13:20 UTC
    EXPECT_EQ(FormatDateText(time, L"dd.MM.yyyy", L":"), L"14.11.2023 22:13");
    EXPECT_EQ(FormatDateText(time, L"M/d/yy", L"."), L"11/14/23 22.13");
    // An empty time separator falls back to the colon.
    EXPECT_EQ(FormatDateText(time, L"yyyy-MM-dd", L""), L"2023-11-14 22:13");
    // Three days after 1 January 1970 is the 4th. Single d and M give no leading zero, while hours
    // and minutes keep two digits.
    EXPECT_EQ(FormatDateText(86400 * 3 + 3600 * 7 + 60 * 5, L"d.M.yyyy", L":"), L"4.1.1970 07:05");
    // A variable that wasn't set is removed again, not set to empty. The checks above don't end
    // the test when they fail, so this line is still reached.
    saved ? setenv("TZ", savedValue.c_str(), 1) : unsetenv("TZ");
    tzset();
}

std::vector<std::wstring> Names(const std::vector<CFileListEntry>& entries)
{
    std::vector<std::wstring> names;
    for (const CFileListEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Folders come first when ascending and last when descending, except by type, where "Folder" sorts
// among the other type texts. Names compare without regard to case. Ties keep their input order in
// both directions: the two folders have size 0, so Zeta stays before alpha even in the descending
// size order.
TEST(FileListEntries, SortOrdersKeepFoldersApartExceptByType)
{
    const std::vector<CFileListEntry> entries = {File(L"b.pgn", 30, 500), File(L"Zeta", 10, 0, true),
                                                 File(L"A.krh", 20, 9000), File(L"alpha", 40, 0, true),
                                                 File(L"c.bin", 5, 100)};
    const struct {
        int column;
        bool ascending;
        std::vector<std::wstring> names;
    } cases[] = {
        {kNameColumn, true, {L"alpha", L"Zeta", L"A.krh", L"b.pgn", L"c.bin"}},
        {kNameColumn, false, {L"c.bin", L"b.pgn", L"A.krh", L"Zeta", L"alpha"}},
        {kDateColumn, true, {L"Zeta", L"alpha", L"c.bin", L"A.krh", L"b.pgn"}},
        {kDateColumn, false, {L"b.pgn", L"A.krh", L"c.bin", L"alpha", L"Zeta"}},
        {kSizeColumn, true, {L"Zeta", L"alpha", L"c.bin", L"b.pgn", L"A.krh"}},
        {kSizeColumn, false, {L"A.krh", L"b.pgn", L"c.bin", L"Zeta", L"alpha"}},
        {kTypeColumn, true, {L"c.bin", L"Zeta", L"alpha", L"b.pgn", L"A.krh"}},
        {kTypeColumn, false, {L"A.krh", L"b.pgn", L"Zeta", L"alpha", L"c.bin"}},
    };
    for (const auto& c : cases) {
        // Each case sorts a fresh copy, since the order of ties depends on the order the entries
        // start in.
        std::vector<CFileListEntry> sorted = entries;
        SortFileListEntries(sorted, c.column, c.ascending);
        EXPECT_EQ(Names(sorted), c.names) << c.column << " " << c.ascending;
    }
    // The whole name must match, ignoring case; the result is an index into the list as given, or
    // -1.
    EXPECT_EQ(FindFileListEntry(entries, L"ZETA"), 1);
    EXPECT_EQ(FindFileListEntry(entries, L"zet"), -1);
    EXPECT_EQ(GetFileTypeName(L"A.krh"), L"Talvorn database");
    // An extension without a name of its own is put in capitals before "File"; a name without an
    // extension is just "File".
    EXPECT_EQ(GetFileTypeName(L"x.Pgn"), L"PGN File");
    EXPECT_EQ(GetFileTypeName(L"README"), L"File");
}

TEST(FileListEntries, TypedNamesAndTheSavePath)
{
    EXPECT_EQ(CheckTypedFileName(L""), kEmptyFileNameMessage);
    for (const wchar_t* illegal : {L"a/b", L"a\\b", L"c:d", L"x*", L"what?", L"\"q\"", L"<a>", L"a|b"})
        EXPECT_EQ(CheckTypedFileName(illegal), kIllegalFileNameMessage) << illegal;
    EXPECT_EQ(CheckTypedFileName(L"game one.pgn"), 0);
    const struct {
        const wchar_t* name;
        const wchar_t* patterns;
        const wchar_t* path;
    } cases[] = {
        {L"game.txt", L"*.pgn", L"/home/u/game.pgn"},
        {L"game", L"*.pgn", L"/home/u/game.pgn"},
        {L"x", L"*.krh;*.pgn", L"/home/u/x.krh"},
        {L"x.old", L"*.*", L"/home/u/x.old"},
        {L"x", L"*", L"/home/u/x"},
        {L"my.games.txt", L" *.pgn ", L"/home/u/my.games.pgn"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeSavePath(L"/home/u", c.name, c.patterns), c.path) << c.patterns;
    EXPECT_EQ(MakeSavePath(L"", L"a.pgn", L"*.pgn"), L"/a.pgn"); // the root
}

TEST(TypedFilePath, ResolvesAbsoluteRelativeAndHomePathsAndRefusesMissingFolders)
{
    // This list stands for the disk. The root isn't in it, yet "/" and "/x" resolve, so the root,
    // written as an empty string, needs no entry.
    const std::vector<std::wstring> folders = {L"/home", L"/home/me", L"/home/me/games", L"/home/me/games/old",
                                               L"/tmp"};
    const auto isFolder = [&](const std::wstring& path) {
        return std::find(folders.begin(), folders.end(), path) != folders.end();
    };
    const struct {
        const wchar_t* typed;
        const wchar_t* folder;
        const wchar_t* name;
        int message;
    } cases[] = {
        {L"rep", L"/home/me/games", L"rep", 0},
        {L"  rep.krh ", L"/home/me/games", L"rep.krh", 0},
        {L"/home/me/games/rep.krh", L"/home/me/games", L"rep.krh", 0},
        {L"/tmp/x", L"/tmp", L"x", 0},
        {L"../rep", L"/home/me", L"rep", 0},
        {L"./old/../rep", L"/home/me/games", L"rep", 0},
        {L"..", L"/home/me", L"", 0},
        {L"old", L"/home/me/games/old", L"", 0},  // an existing folder is gone into
        {L"old/", L"/home/me/games/old", L"", 0}, // a trailing slash names a folder
        {L"/", L"", L"", 0},
        {L"/../..", L"", L"", 0},
        {L"/x", L"", L"x", 0}, // a file in the root
        {L"~", L"/home/me", L"", 0},
        {L"~/rep", L"/home/me", L"rep", 0},
        {L"~/games/", L"/home/me/games", L"", 0},
        {L"~rep", L"/home/me/games", L"~rep", 0}, // only "~" and "~/" mean home
        {L"missing/rep", L"/home/me/games/missing", L"rep", kIllegalFileNameMessage},
        {L"/nowhere/", L"/nowhere", L"", kIllegalFileNameMessage},
        {L"~/nowhere/rep", L"/home/me/nowhere", L"rep", kIllegalFileNameMessage},
        {L"", L"", L"", kEmptyFileNameMessage},
        {L"   ", L"", L"", kEmptyFileNameMessage},
        {L"what?.krh", L"/home/me/games", L"what?.krh", kIllegalFileNameMessage},
        {L"../a:b", L"/home/me", L"a:b", kIllegalFileNameMessage},
    };
    // Whether the last part is a folder or a name depends on the list: "old" is in it and is
    // entered, "rep" isn't and becomes the name. Going up from the root stays there. On an illegal
    // name or missing folder, the folder and name are still filled in.
    for (const auto& c : cases) {
        const CTypedFilePath path = ResolveTypedFilePath(L"/home/me/games", c.typed, L"/home/me", isFolder);
        EXPECT_EQ(path.m_message, c.message) << c.typed;
        // For empty input only the message is promised, so the folder and name aren't compared.
        if (c.message == kEmptyFileNameMessage) continue;
        EXPECT_EQ(path.m_folder, c.folder) << c.typed;
        EXPECT_EQ(path.m_name, c.name) << c.typed;
    }
    // From the root a relative name lands in the root.
    const CTypedFilePath root = ResolveTypedFilePath(L"", L"rep", L"/home/me", isFolder);
    EXPECT_EQ(root.m_folder + L"/" + root.m_name, L"/rep");
}

// A new folder's name: missing levels are made too; each level is a legal
// name.
TEST(TypedFilePath, ANewFoldersNameMayHoldLevelsThatAreNotThereYet)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* folder;
        int message;
    } cases[] = {
        {L"Chess/my-games", L"/home/me/games/Chess/my-games", 0},
        {L" new ", L"/home/me/games/new", 0},
        {L"../other/", L"/home/me/other", 0},
        {L"~/Chess", L"/home/me/Chess", 0},
        {L"/srv/chess", L"/srv/chess", 0},
        {L"", nullptr, kEmptyFileNameMessage},
        {L"Chess/what?", nullptr, kIllegalFileNameMessage},
        {L"a:b/c", nullptr, kIllegalFileNameMessage},
    };
    for (const auto& c : cases) {
        // No folder check is passed in, so a level that doesn't exist can't be refused. The whole
        // path goes into the folder and the name stays empty, also on refusal.
        const CTypedFilePath path = ResolveNewFolder(L"/home/me/games", c.typed, L"/home/me");
        EXPECT_EQ(path.m_message, c.message) << c.typed;
        // A null folder marks a refused case, where the folder isn't compared.
        if (c.folder != nullptr) {
            EXPECT_EQ(path.m_folder, c.folder) << c.typed;
        }
        EXPECT_EQ(path.m_name, L"") << c.typed;
    }
}

TEST(FileListEntries, ReadsFoldersThenMatchingFilesWithoutDotFiles)
{
    // The process number in the name keeps test programs running at the same time out of each
    // other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("filelist-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "sub");
    std::filesystem::create_directories(root / ".hidden");
    // Each stream is a temporary that closes at the end of its statement, so the five bytes are in
    // the file before its size is read. The name .e.pgn fits the pattern and must still be left
    // out.
    for (const char* name : {"a.pgn", "b.PGN", "c.krh", "d.txt", ".e.pgn"})
        std::ofstream(root / name) << "12345";
    std::vector<CFileListEntry> entries;
    ASSERT_TRUE(ReadFileListEntries(root.wstring(), L"*.pgn; *.krh", entries));
    // Sorting comes before the comparison because a directory is read in no fixed order; it also
    // puts a.pgn at index 1.
    SortFileListEntries(entries, kNameColumn, true);
    EXPECT_EQ(Names(entries), (std::vector<std::wstring>{L"sub", L"a.pgn", L"b.PGN", L"c.krh"}));
    EXPECT_EQ(entries[1].size, 5u);
    // An empty list of patterns means every file. Semicolons, commas and colons all separate
    // patterns, and b.PGN above shows that case is ignored.
    EXPECT_EQ(SplitPatternList(L""), std::vector<std::wstring>{L"*.*"});
    EXPECT_EQ(SplitPatternList(L"*.a,*.b:*.c"), (std::vector<std::wstring>{L"*.a", L"*.b", L"*.c"}));
    EXPECT_FALSE(ReadFileListEntries((root / "missing").wstring(), L"", entries));
    std::filesystem::remove_all(root);
}

} // namespace
