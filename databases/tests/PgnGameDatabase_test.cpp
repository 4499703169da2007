/*
 * Checks a PGN database from the bytes of its index up to searches and sorts on whole games. The
 * tests write small PGN texts into a scratch folder, open them through `CPGNGameDatabase`, and
 * compare what it reports with the bytes left on disk. The first groups drive the offset table and
 * the game scanner by themselves, since opening a database depends on both: the scanner finds
 * where games start, and the table stores those offsets in a `.pgi` file beside the `.pgn`. Later
 * groups cover encodings, appends, replacements, damaged games, name lists, sorting and searching.
 * The last ones count reads of the text file to hold opening an indexed database to a few small
 * reads.
 */
#include "databases/pgn/PgnGameDatabase.h"

#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "databases/ColumnComparators.h"
#include "databases/HeaderSearchMask.h"
#include "databases/pgn/GameStartScanner.h"
#include "databases/pgn/OffsetTableFile.h"
#include "databases/pgn/PgnFilePieces.h"
#include "platform/Exception.h"
#include "platform/tests/TestChild.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>
#include <unistd.h>

namespace pgn_game_database_test {

using namespace talvorn;

namespace {

// Scratch directory that lasts as long as the object. Tests declare it before their databases, so
// the databases are destroyed, and their files closed, before the directory is deleted.
class TempFolder {
public:
    TempFolder()
    {
        // The process id keeps test programs running side by side apart. Within one process the
        // name is the same each time, so only one TempFolder may be alive at once: a second would
        // empty the first one's directory.
        m_path = std::filesystem::temp_directory_path() / ("pgn_db_test_" + std::to_string(::getpid()));
        // A run that ended without its destructor can leave files under a reused process id, and a
        // leftover `.pgi` would change what a test sees on opening.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    // The database and index classes take wide paths; `Path` serves the standard library calls on
    // the same files.
    std::wstring File(const char* name) const { return (m_path / name).wstring(); }
    std::filesystem::path Path(const char* name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Binary mode keeps CR and LF as stored, which the separator checks depend on. A file that cannot
// be opened yields an empty string, the same as an empty file.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The stream closes on return, so a database opened next sees every
// byte written.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a scanner over `text` and returns the byte offsets at which it saw games start. The scanner
// keeps its state between the two calls, so the offsets count from the start of the text, not of
// the second piece.
std::vector<uint64_t> Starts(std::string_view text, int unitBytes = 1, bool bigEndian = false)
{
    CGameStartScanner scanner(unitBytes, bigEndian, 0);
    std::vector<uint64_t> starts;
    // Fed in two pieces so that a unit can split between calls.
    const size_t half = text.size() / 2 + 1;
    // For an empty text `half` is 1, and the `min` cuts it to 0; the second call is then left out.
    scanner.Feed(reinterpret_cast<const uint8_t*>(text.data()), std::min(half, text.size()), starts);
    if (half < text.size())
        scanner.Feed(reinterpret_cast<const uint8_t*>(text.data()) + half, text.size() - half, starts);
    return starts;
}

// Builds a game of two half-moves with no line break after the result, so each caller chooses how
// the game ends. With the default arguments and a one-letter name the text is 64 bytes long.
std::string Game(const char* white, const char* result = "1-0", const char* lineBreak = "\n")
{
    std::string text = std::string("[Event \"E\"]") + lineBreak + "[White \"" + white + "\"]" + lineBreak +
        "[Black \"?\"]" + lineBreak + "[Result \"" + result + "\"]" + lineBreak + lineBreak + "1. e4 e5 " + result;
    return text;
}

// Reads one entry more than there are games: the last entry is the offset at which the last game
// ends.
std::vector<uint32_t> Offsets(COffsetTableFile& index)
{
    std::vector<uint32_t> offsets(static_cast<size_t>(index.GetGameCount()) + 1);
    index.ReadOffsets(0, static_cast<int>(offsets.size()), offsets.data());
    return offsets;
}

// Reads the table through an object of its own, so tests compare what is in the file and not what
// an open database holds in memory.
std::vector<uint32_t> IndexOffsets(const std::wstring& indexPath)
{
    COffsetTableFile index;
    index.Open(indexPath, false, true);
    return Offsets(index);
}

// Parses a game for use as test input. The check is an EXPECT because an ASSERT returns without a
// value and so cannot stand in a function that returns a game.
CGame MakeGame(const wchar_t* pgn)
{
    CGame game;
    EXPECT_TRUE(ParsePgnGame(pgn, &game));
    return game;
}

TEST(OffsetTableFile, StoresEachEntryWithItsIndexAndMovesEntriesAcrossBatches)
{
    TempFolder folder;
    COffsetTableFile index;
    index.Open(folder.File("t.pgi"), true, false);
    // A new table is two big-endian words: a leading word of 1, then the place of entry 0, still
    // zero because no offset has been written.
    EXPECT_EQ(ReadBytes(folder.Path("t.pgi")), std::string("\0\0\0\1\0\0\0\0", 8));
    const int count = 2500; // more than two batches
    std::vector<uint32_t> offsets;
    for (int k = 0; k <= count; ++k)
        offsets.push_back(static_cast<uint32_t>(k * 10));
    // Writes 2501 offsets for 2500 games; the extra one marks the end of the last game.
    index.WriteOffsets(0, count + 1, offsets.data());
    EXPECT_EQ(index.GetGameCount(), count);
    const std::string bytes = ReadBytes(folder.Path("t.pgi"));
    // One leading word and `count + 1` entries of four bytes each: 2502 * 4 = 10008 bytes.
    ASSERT_EQ(bytes.size(), (count + 2) * 4u);
    // Entry 3 = 30 + 3 + 1.
    EXPECT_EQ(bytes.substr(16, 4), std::string("\0\0\0\x22", 4));

    // Game 5 starts at 50 and was 10 bytes long. Its own start stays, while each later offset
    // grows by 25 - 10 = 15, so entry 2000 goes from 20000 to 20015.
    index.ResizeEntry(5, 25); // game 5 grows by 15
    uint32_t length = 0;
    EXPECT_EQ(index.GetGameExtent(5, &length), 50u);
    EXPECT_EQ(length, 25u);
    EXPECT_EQ(index.GetOffset(2000), 20015u);
    EXPECT_EQ(index.GetOffset(count), count * 10u + 15);

    // Removing game 5 closes a gap of 25 bytes and moves later entries down one place. Old entry 6
    // at 75 becomes entry 5 at 50, and old entry 2000 at 20015 becomes entry 1999 at 19990. As a
    // stored value includes its index, each moved entry has to be computed again, not just copied.
    index.RemoveEntry(5);
    EXPECT_EQ(index.GetGameCount(), count - 1);
    EXPECT_EQ(index.GetOffset(5), 50u);
    EXPECT_EQ(index.GetOffset(1999), 19990u);
    EXPECT_EQ(index.GetOffset(count - 1), count * 10u - 10);
    // The file must shrink with the table, or its length would no longer agree with the number of
    // entries.
    EXPECT_EQ(index.GetFile().GetLength(), index.ExpectedLength());

    uint32_t out[4] = {};
    // With 2499 games left there are 2500 entries, 0 to 2499. A read of four from 2498 returns the
    // two that exist, and a read from 2500 returns none.
    EXPECT_EQ(index.ReadOffsets(count - 2, 4, out), 2);
    EXPECT_EQ(index.ReadOffsets(count, 4, out), 0);
}

// Fixes the rule for where a game starts: a `[` in the first column, at the head of the text,
// after an empty line, or on the line after a result that ended the game before it.
TEST(GameStartScanner, SplitsGamesAtEmptyLinesAndAfterResults)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint64_t> starts;
    };
    // 18 bytes long, so with two line feeds after it the next game starts at 20.
    const std::string a = "[A \"1\"]\n\n1. e4 1-0";
    // A single break before `[B]` is not enough unless a result came first; LF followed by CR does
    // not make an empty line. In "text before the first game", `[A]` at 5 is passed over because
    // junk stands on the line above it, and the first start is `[B]` at 10. An escape line neither
    // adds an empty line nor cancels one already seen.
    const Case cases[] = {
        {"LF", a + "\n\n[B]", {0, a.size() + 2}},
        {"CR LF", "[A]\r\n\r\n1. e4 e5\r\n\r\n[B]", {0, 19}},
        {"CR", "[A]\r\r1. e4 e5\r\r[B]", {0, 15}},
        {"single break in movetext", "[A]\n\n1. e4 e5\n[B]", {0}},
        {"mixed breaks", "[A]\n\n1. e4 e5\n\r[B]", {0}},
        {"blank line counts as empty", "[A]\n\n1. e4 e5\n \t\n[B]", {0, 17}},
        {"result then tags",
         "[A]\n\n1. e4 1-0\n[B]\n\n1. d4 0-1\r\n[C]\n\n1/2-1/2\n[D]\n\n*\n[E]",
         {0, 15, 31, 44, 51}},
        {"result inside a word", "[A]\n\n1. e4 x1-0\n[B]", {0}},
        {"text before the first game", "junk\n[A]\n\n[B]", {10}},
        {"bracket not at line start", "[A]\n\n x [B]", {0}},
        // Escape lines are passed over with their line breaks.
        {"escape line before the first game", "% bulletin 12\n[A]\n\n1. e4 1-0\n\n[B]", {14, 30}},
        {"escape line between games", "[A]\n\n1. e4 1-0\n\n% next round\n[B]", {0, 29}},
        {"escape line after a result", "[A]\n\n1. e4 1-0\r\n% x\r\n[B]", {0, 21}},
        {"escape line in movetext", "[A]\n\n1. e4 e5\n% 2. Bc4\n[B]", {0}},
        {"escape line after a single CR", "[A]\n\n1. e4 e5\r% x\r\n[B]", {0}},
        {"percent not in the first column", "[A]\n\n1. e4 e5\n\n %\n[B]", {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Starts(c.text), c.starts) << c.name;

    // A text that ends inside an escape line needs a line break to end it
    // and an empty line after it; a finished escape line counts for nothing.
    for (const auto& [text, missing] : std::vector<std::pair<std::string, int>>{{"1-0\n\n% end", 2},
                                                                                {"1-0\n% end", 2},
                                                                                {"1-0\n\n% end\n", 0},
                                                                                {"1-0\n% end\n", 1}}) {
        // Fed in one call here, because the question is the scanner's state at the end of the
        // text: how many line breaks a writer must add before another game can start.
        CGameStartScanner scanner(1, false, 0);
        std::vector<uint64_t> starts;
        scanner.Feed(reinterpret_cast<const uint8_t*>(text.data()), text.size(), starts);
        EXPECT_EQ(scanner.MissingLineBreaks(), missing) << text;
    }
}

TEST(GameStartScanner, ReadsUtf16ByUnits)
{
    // Widens ASCII text to two-byte units by adding a zero byte before or after each character.
    // The braces matter: `std::string{c, '\0'}` is two characters, whereas parentheses would mean
    // a count and a fill character.
    auto utf16 = [](std::string_view text, bool bigEndian) {
        std::string out;
        for (const char c : text)
            out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    const std::string text = "[A]\n\n1. e4\n\n[B]";
    // Starts are byte offsets, not unit offsets: `[B]` is character 12, so it is found at 24 in
    // either byte order.
    EXPECT_EQ(Starts(utf16(text, false), 2, false), (std::vector<uint64_t>{0, 24}));
    EXPECT_EQ(Starts(utf16(text, true), 2, true), (std::vector<uint64_t>{0, 24}));
}

TEST(PgnGameDatabase, NewDatabaseIsAnEmptyFileWithAnEmptyIndex)
{
    TempFolder folder;
    {
        CPGNGameDatabase database;
        database.Open(folder.File("new.pgn"), true, false);
        EXPECT_EQ(database.GetGameCount(), 0);
    }
    EXPECT_EQ(ReadBytes(folder.Path("new.pgn")), "");
    // Entry 0 holds offset 0 + index 0 + 1 = 1, the end of a list without games. The block above
    // has closed the database, so this is the final state on disk.
    EXPECT_EQ(ReadBytes(folder.Path("new.pgi")), std::string("\0\0\0\1\0\0\0\1", 8));
    CPGNGameDatabase again;
    again.Open(folder.File("new.pgn"), false, false);
    // An index without games is built again on opening, although it agrees with the empty text.
    EXPECT_TRUE(again.WasRebuilt());
    EXPECT_EQ(again.GetGameCount(), 0);
    // A search that finds nothing returns an empty list, not a null pointer.
    EXPECT_EQ(again.Search(CHeaderSearchMask())->GetCount(), 0);
}

// Sets only White and leaves the game without moves, so the name is the only text outside ASCII
// that an append has to encode.
CGame GameWithWhite(const std::wstring& white)
{
    CGame game;
    CGameHeader header;
    header.m_white = white;
    game.SetHeader(header);
    return game;
}

// The encoding found on reading must also be used for writing; a UTF-8 name appended to a
// single-byte file would leave two encodings in one text.
TEST(PgnGameDatabase, AFileWithoutAMarkIsReadAndWrittenInTheEncodingItHas)
{
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* white; // the first game's White as read
        std::string appended; // the bytes of White's name as appended
    };
    // The letter U+00DC shows which encoding was used: C3 9C in UTF-8, DC as a single byte. In the
    // third case the lone E9 of the second game makes the first game's C3 A9 read as two letters.
    const Case cases[] = {
        {"UTF-8", Game("L\xC3\xA9k\xC3\xB3") + "\n\n", L"L\u00E9k\u00F3", "\xC3\x9Cnzicker"},
        {"single-byte", Game("L\xE9k\xF3") + "\n\n", L"L\u00E9k\u00F3", "\xDCnzicker"},
        // One invalid sequence anywhere decides for the whole file.
        {"UTF-8 with one single-byte letter", Game("L\xC3\xA9k\xC3\xB3") + "\n\n" + Game("\xE9") + "\n\n",
         L"L\u00C3\u00A9k\u00C3\u00B3", "\xDCnzicker"},
        {"marked", "\xEF\xBB\xBF" + Game("L\xC3\xA9k\xC3\xB3") + "\n\n", L"L\u00E9k\u00F3", "\xC3\x9Cnzicker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteBytes(folder.Path("g.pgn"), c.bytes);
        CPGNGameDatabase database;
        database.Open(folder.File("g.pgn"), false, false);
        CGameHeader header;
        database.ReadHeader(header, 0);
        EXPECT_EQ(header.m_white, c.white);
        database.AppendGame(GameWithWhite(L"\u00DCnzicker"));
        EXPECT_NE(ReadBytes(folder.Path("g.pgn")).find("[White \"" + c.appended + "\"]"), std::string::npos);
        // Taken from the end because the number of games differs: the appended game is number 2 in
        // the third case and number 1 in the others.
        database.ReadHeader(header, database.GetGameCount() - 1);
        EXPECT_EQ(header.m_white, L"\u00DCnzicker");
    }
}

TEST(PgnGameDatabase, OpeningAnEmptyFileWritesNothingItsFirstGameIsUtf8WithoutAMark)
{
    TempFolder folder;
    WriteBytes(folder.Path("e.pgn"), "");
    {
        CPGNGameDatabase database;
        // The file is already there, so asking for a new database must leave its zero bytes as
        // they are.
        database.Open(folder.File("e.pgn"), true, false);
        EXPECT_EQ(database.GetGameCount(), 0);
    }
    EXPECT_EQ(ReadBytes(folder.Path("e.pgn")), "");
    CPGNGameDatabase database;
    database.Open(folder.File("e.pgn"), false, false);
    EXPECT_EQ(database.AppendGame(GameWithWhite(L"\u00DCnzicker")), 0);
    const std::string bytes = ReadBytes(folder.Path("e.pgn"));
    // The text begins with the first tag at byte 0, so no byte order mark was written before it.
    EXPECT_EQ(bytes.substr(0, 7), "[Event ");
    EXPECT_NE(bytes.find("\xC3\x9Cnzicker"), std::string::npos);
    CGameHeader header;
    database.ReadHeader(header, 0);
    EXPECT_EQ(header.m_white, L"\u00DCnzicker");
    CPGNGameDatabase again;
    again.Open(folder.File("e.pgn"), false, true);
    ASSERT_EQ(again.GetGameCount(), 1);
    again.ReadHeader(header, 0);
    EXPECT_EQ(header.m_white, L"\u00DCnzicker");
}

TEST(PgnGameDatabase, EscapeLinesHideNoGameAndAppendsEndThem)
{
    // A bulletin file: escape lines before its first game and between its
    // games; each game is listed and reads whole.
    TempFolder folder;
    // Ends inside an escape line, with no line break. Anything appended straight after it would
    // belong to that line and never be seen as a game.
    WriteBytes(folder.Path("b.pgn"),
               "% Bulletin 7\n[Event \"1\"]\n\n1. e4 e5\n% 2. Bc4 Bc5 old\n2. Nf3 *\n\n"
               "% Round 2\n[Event \"2\"]\n\n1. d4 *\n\n% end of the bulletin");
    CPGNGameDatabase database;
    database.Open(folder.File("b.pgn"), false, false);
    ASSERT_EQ(database.GetGameCount(), 2);
    CGame game;
    EXPECT_FALSE(database.ReadGameUpToDamage(game, 0).has_value());
    // e4, e5 and Nf3: the escape line between the moves is skipped, so its Bc4 and Bc5 are not
    // counted.
    EXPECT_EQ(game.GetMainLine().GetSize(), 3);
    EXPECT_FALSE(database.ReadGameUpToDamage(game, 1).has_value());
    EXPECT_EQ(game.Header().m_event.m_name, L"2");
    // A game appended after the closing escape line starts on a line of its
    // own, after an empty one.
    EXPECT_EQ(database.AppendGame(MakeGame(L"[Event \"3\"] 1. c4 *")), 2);
    EXPECT_NE(ReadBytes(folder.Path("b.pgn")).find("% end of the bulletin\n\n[Event \"3\"]"), std::string::npos);
    CPGNGameDatabase again;
    again.Open(folder.File("b.pgn"), false, true);
    ASSERT_EQ(again.GetGameCount(), 3);
    again.ReadGame(game, 2);
    EXPECT_EQ(game.Header().m_event.m_name, L"3");
}

TEST(PgnGameDatabase, AGameFollowedByARunOfNulBytesReadsWhole)
{
    // A file whose end became NUL bytes after a game, longer than a game's
    // text can be: the game reads whole, the rest is not held.
    TempFolder folder;
    // Longer than the limit on a game's text, so the reader cannot take everything up to the end
    // of the file as game B and has to stop where its text ends.
    const std::string tail(CPgnFilePieces::kLongestGameText + 4096, '\0');
    WriteBytes(folder.Path("n.pgn"), Game("A") + "\n\n" + Game("B") + "\n\n" + tail);
    CPGNGameDatabase database;
    database.Open(folder.File("n.pgn"), false, true);
    ASSERT_EQ(database.GetGameCount(), 2);
    CGame game;
    EXPECT_FALSE(database.ReadGameUpToDamage(game, 1).has_value());
    EXPECT_EQ(game.GetHeader().m_white, L"B");
    EXPECT_EQ(game.GetMainLine().GetSize(), 2);
    CHeaderSearchMask mask;
    mask.m_white = L"B";
    // A search reads games by a path of its own, so it must cope with the long tail as well.
    EXPECT_EQ(database.Search(mask)->GetCount(), 1);
}

TEST(PgnGameDatabase, KeepsAConsistentIndexAndRebuildsADamagedOne)
{
    TempFolder folder;
    const std::string text = Game("A") + "\n\n" + Game("B") + "\n\n" + Game("C") + "\n\n";
    WriteBytes(folder.Path("g.pgn"), text);
    std::vector<uint32_t> built;
    {
        CPGNGameDatabase database;
        database.Open(folder.File("g.pgn"), false, false);
        EXPECT_TRUE(database.WasRebuilt());
        ASSERT_EQ(database.GetGameCount(), 3);
        CGameHeader header;
        database.ReadHeader(header, 2);
        EXPECT_EQ(header.m_white, L"C");
        built = IndexOffsets(folder.File("g.pgi"));
    }
    {
        CPGNGameDatabase database;
        database.Open(folder.File("g.pgn"), false, false);
        EXPECT_FALSE(database.WasRebuilt());
    }
    // Right size, middle entry one byte off: rebuilt.
    std::string index = ReadBytes(folder.Path("g.pgi"));
    // Skips the leading word and entry 0 to reach the low byte of entry 1. Game B starts at 66 and
    // is stored as 66 + 1 + 1 = 68; 69 points one byte past its opening bracket. The size of the
    // index still fits, so only a look at the text can show the error.
    index[4 + 4 + 3] = static_cast<char>(index[4 + 4 + 3] + 1);
    WriteBytes(folder.Path("g.pgi"), index);
    CPGNGameDatabase database;
    database.Open(folder.File("g.pgn"), false, false);
    EXPECT_TRUE(database.WasRebuilt());
    // The rebuilt table must equal the first one entry by entry, not just have the right number of
    // games.
    EXPECT_EQ(IndexOffsets(folder.File("g.pgi")), built);
}

TEST(PgnGameDatabase, AppendAfterAnUnterminatedLastGameKeepsTheGamesApart)
{
    struct Case {
        const char* name;
        std::string tail;
        std::string separator;
    };
    // The separator completes an empty line in the style of the file. A final CR LF is followed by
    // another CR LF, a text without a final break gets two of the kind it uses elsewhere, and a
    // text already ending in an empty line gets nothing.
    const Case cases[] = {
        {"no line break", "", "\n\n"},      {"one LF", "\n", "\n"},
        {"one CR LF", "\r\n", "\r\n"},      {"CR LF file without final break", "", "\r\n\r\n"},
        {"empty line already", "\n\n", ""},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const char* lineBreak = c.name == std::string("CR LF file without final break") ? "\r\n" : "\n";
        const std::string original = Game("A", "1-0", lineBreak) + c.tail;
        WriteBytes(folder.Path("a.pgn"), original);
        {
            CPGNGameDatabase database;
            database.Open(folder.File("a.pgn"), false, false);
            ASSERT_EQ(database.GetGameCount(), 1) << c.name;
            EXPECT_EQ(database.AppendGame(MakeGame(L"[White \"B\"]\n\n1. d4 d5 *\n")), 1) << c.name;
            CGameHeader header;
            database.ReadHeader(header, 0);
            EXPECT_EQ(header.m_white, L"A") << c.name;
        }
        const std::string bytes = ReadBytes(folder.Path("a.pgn"));
        // One character beyond the separator is compared, so a separator longer than expected
        // fails too: the next byte has to be the new game's bracket.
        EXPECT_EQ(bytes.substr(original.size(), c.separator.size() + 1), c.separator + "[") << c.name;
        // Without its index the file has to be scanned again, which shows that the two games are
        // apart in the text itself and not just in the stored offsets.
        std::filesystem::remove(folder.Path("a.pgi"));
        CPGNGameDatabase database;
        database.Open(folder.File("a.pgn"), false, false);
        ASSERT_EQ(database.GetGameCount(), 2) << c.name;
        CGameHeader header;
        database.ReadHeader(header, 1);
        EXPECT_EQ(header.m_white, L"B") << c.name;
    }
}

TEST(PgnGameDatabase, ReplaceAndDeleteKeepTheOtherGames)
{
    TempFolder folder;
    WriteBytes(folder.Path("r.pgn"), Game("A") + "\n\n" + Game("B") + "\n\n" + Game("C") + "\n\n");
    CPGNGameDatabase database;
    database.Open(folder.File("r.pgn"), false, false);

    // Same length: "X" for "B" after the writer's own text is in place.
    CGame game;
    database.ReadGame(game, 1);
    // Writing the game back unchanged puts it into the writer's form, whose length may differ from
    // the test's text. Only after that does changing one letter keep the length, so the offsets
    // are recorded below and not before.
    database.ReplaceGame(game, 1);
    const std::vector<uint32_t> before = IndexOffsets(folder.File("r.pgi"));
    CGameHeader header = game.GetHeader();
    header.m_white = L"X";
    game.SetHeader(header);
    database.ReplaceGame(game, 1);
    // With an equal length no later game moves, so every offset has to stay as it was.
    EXPECT_EQ(IndexOffsets(folder.File("r.pgi")), before);
    database.ReadHeader(header, 1);
    EXPECT_EQ(header.m_white, L"X");

    // Longer: through a new file; the games after it move.
    header.m_white = L"A much longer name than before";
    database.ReplaceHeader(header, 1);
    database.ReadHeader(header, 1);
    EXPECT_EQ(header.m_white, L"A much longer name than before");
    database.ReadHeader(header, 2);
    EXPECT_EQ(header.m_white, L"C");

    database.DeleteGame(2); // the last game
    EXPECT_EQ(database.GetGameCount(), 2);
    const std::vector<uint32_t> after = IndexOffsets(folder.File("r.pgi"));
    // The last entry is the end of the last game, so after a deletion it has to match the
    // shortened file.
    EXPECT_EQ(after.back(), std::filesystem::file_size(folder.Path("r.pgn")));
    database.DeleteGame(0);
    database.ReadHeader(header, 0);
    EXPECT_EQ(header.m_white, L"A much longer name than before");

    CPGNGameDatabase reopened;
    // The index was kept up to date through each replacement and deletion, so a second database
    // accepts it without a rebuild.
    reopened.Open(folder.File("r.pgn"), false, false);
    EXPECT_FALSE(reopened.WasRebuilt());
    EXPECT_EQ(reopened.GetGameCount(), 1);
}

TEST(PgnGameDatabase, OpenRemovesTheCopyAKilledReplaceLeftAndNothingElse)
{
    TempFolder folder;
    WriteBytes(folder.Path("k.pgn"), Game("A") + "\n\n" + Game("B") + "\n");
    // A writer that is gone, as after a kill -9 during Replace Game.
    const pid_t writer = testsupport::PidOfAnEndedProcess();
    ASSERT_GT(writer, 0);
    // A replacement's temporary copy is named after the database, then `.tmp`, the writer's
    // process id, a dot and a number.
    const std::string stale = "k.pgn.tmp" + std::to_string(writer) + ".0";
    // The parent process is still running, so a copy under its id may be in use and has to stay.
    // The other names lack the id, lack the number or belong to another database.
    const std::string live = "k.pgn.tmp" + std::to_string(::getppid()) + ".0";
    for (const std::string& name : {stale, live, std::string("k.pgn.tmp-notes"), std::string("k.pgn.tmp1"),
                                    std::string("other.pgn.tmp") + std::to_string(writer) + ".0"})
        WriteBytes(folder.Path(name.c_str()), "kept unless stale");

    // This open has to come first: the writable one below removes the stale copy, and nothing
    // would then show that a reader leaves it alone.
    CPGNGameDatabase readOnly;
    readOnly.Open(folder.File("k.pgn"), false, true);
    EXPECT_TRUE(std::filesystem::exists(folder.Path(stale.c_str()))); // a reader writes nothing

    CPGNGameDatabase database;
    database.Open(folder.File("k.pgn"), false, false);
    EXPECT_FALSE(std::filesystem::exists(folder.Path(stale.c_str())));
    for (const std::string& name : {live, std::string("k.pgn.tmp-notes"), std::string("k.pgn.tmp1"),
                                    std::string("other.pgn.tmp") + std::to_string(writer) + ".0"})
        EXPECT_TRUE(std::filesystem::exists(folder.Path(name.c_str()))) << name;
    EXPECT_EQ(database.GetGameCount(), 2);
}

TEST(PgnGameDatabase, DamagedGameReadsUpToItsUnreadableMove)
{
    TempFolder folder;
    WriteBytes(folder.Path("d.pgn"), Game("A") + "\n\n[White \"B\"]\n\n1. e4 e5 2. Nf3 Nz9 3. Bc4 *\n");
    CPGNGameDatabase database;
    database.Open(folder.File("d.pgn"), false, true);
    CGame game;
    EXPECT_FALSE(database.ReadGameUpToDamage(game, 0).has_value());
    const std::optional<PgnUnreadMove> unread = database.ReadGameUpToDamage(game, 1);
    // The `ASSERT` stops the test here, as the next line looks into the optional.
    ASSERT_TRUE(unread.has_value());
    EXPECT_EQ(unread->text, L"Nz9");
    EXPECT_EQ(game.GetHeader().m_white, L"B");
    // e4, e5 and Nf3 stand before the unreadable move. The Bc4 after it is dropped, because
    // without Black's move the position it belongs to is unknown.
    EXPECT_EQ(game.GetMainLine().GetSize(), 3);
    CGame plain;
    // The plain read gives the same three moves but does not report the damage.
    database.ReadGame(plain, 1);
    EXPECT_EQ(plain.GetMainLine().GetSize(), 3);
}

TEST(PgnGameDatabase, ANewHeaderKeepsADamagedGamesMoveTextAsStored)
{
    TempFolder folder;
    // Parsing this and writing it out again would lose everything from Nz9 on, so a new header
    // must leave these bytes alone, including the comment between the moves.
    const std::string damagedMoves = "1. e4 {open} e5 2. Nf3 Nz9 3. Bc4 *\n";
    WriteBytes(folder.Path("h.pgn"),
               Game("A") + "\n\n[White \"B\"]\n[Black \"C\"]\n\n" + damagedMoves + "\n" + Game("D") + "\n");
    CPGNGameDatabase database;
    database.Open(folder.File("h.pgn"), false, false);
    CGameHeader header;
    database.ReadHeader(header, 1);
    header.m_white = L"A longer name for B";
    database.ReplaceHeader(header, 1);

    const std::string file = ReadBytes(folder.Path("h.pgn"));
    EXPECT_NE(file.find("[White \"A longer name for B\"]"), std::string::npos) << file;
    EXPECT_NE(file.find("\n\n" + damagedMoves), std::string::npos) << "the moves past the damage kept:\n" << file;
    CGame game;
    const std::optional<PgnUnreadMove> unread = database.ReadGameUpToDamage(game, 1);
    ASSERT_TRUE(unread.has_value());
    EXPECT_EQ(unread->text, L"Nz9");
    EXPECT_EQ(game.GetMainLine().GetSize(), 3);
    EXPECT_EQ(game.GetHeader().m_black, L"C");
    // The longer header pushes game D towards the end of the file, so its offset must have moved
    // too.
    database.ReadHeader(header, 2);
    EXPECT_EQ(header.m_white, L"D");

    // A whole game is written anew as before.
    database.ReadHeader(header, 0);
    header.m_white = L"Z";
    database.ReplaceHeader(header, 0);
    database.ReadGame(game, 0);
    EXPECT_EQ(game.GetHeader().m_white, L"Z");
    EXPECT_EQ(game.GetMainLine().GetSize(), 2);
}

TEST(PgnGameDatabase, SortsEveryColumnAsTheHeaderComparatorsDoAndFollowsWrites)
{
    TempFolder folder;
    std::string text;
    // Built to tie and to leave gaps: games 0, 3 and 5 share White "b", game 1 differs from them
    // only in case, and several dates, ratings and rounds are partial, negative or absent. Ties
    // make the order among equal keys part of the comparison.
    const char* games[] = {
        "[White \"b\"][Black \"Z\"][WhiteElo \"2500\"][Date \"1990.??.??\"][Round \"3.2\"][ECO \"B20\"]",
        "[White \"B\"][Black \"a\"][WhiteElo \"-5\"][Date \"????.05.07\"][Round \"3.1\"][Result \"1-0\"]",
        "[White \"\"][Black \"a\"][Date \"1990.05.??\"][Round \"-\"][Event \"Open\"][WhiteTeam \"T\"]",
        "[White \"b\"][Black \"\"][WhiteElo \"2500\"][Date \"1990.05.03\"][Round \"12\"][Tags \"Beste\"]",
        "[White \"Ab\"][Black \"Z\"][Date \"1989.12.31\"][Result \"0-1\"][Site \"S\"][BlackTeam \"U\"]",
        "[White \"b\"][Date \"1990.00.09\"][Round \"3\"][Result \"1/2-1/2\"][Event \"Closed\"]",
    };
    for (const char* tags : games)
        text += std::string(tags) + "\n\n1. e4 *\n\n";
    WriteBytes(folder.Path("s.pgn"), text);
    CPGNGameDatabase database;
    database.Open(folder.File("s.pgn"), false, false);
    // Neither complete nor in ascending order, so the sort has to work from the list it is given
    // and not from the numbers 0 to 5.
    CGameNumberArray some;
    for (int number : {5, 0, 3, 2})
        some.Add(number);
    // Sorts by each column in both directions, once by the database's own method and once with the
    // header comparators, which serve as the reference.
    auto expectSameOrder = [&](const CGameIndexList& list, const char* what) {
        // The number of columns is written out here, so a column added later is compared only once
        // this bound is raised.
        for (int column = 0; column < 15; ++column) {
            for (bool ascending : {true, false}) {
                const auto sorted = database.SortListByColumn(list, column, ascending);
                const auto reference = SortGameList(database, list, GetColumnComparator(column, ascending));
                std::vector<int> got, expected;
                for (int i = 0; i < sorted->GetCount(); ++i)
                    got.push_back(sorted->GetAt(i));
                for (int i = 0; i < reference->GetCount(); ++i)
                    expected.push_back(reference->GetAt(i));
                EXPECT_EQ(got, expected) << what << " column " << column << (ascending ? " up" : " down");
            }
        }
    };
    expectSameOrder(CAllGamesList(&database), "all");
    expectSameOrder(some, "some");

    // A write changes the keys of every column sorted before, not only of the
    // one sorted next: each sort reads its column again.
    CGameHeader header;
    database.ReadHeader(header, 4);
    // "zz" comes after every other White in the file, so game 4 must lead the descending list;
    // with keys kept from before the write it would still sort as "Ab".
    header.m_white = L"zz";
    header.m_event.m_name = L"Aa";
    database.ReplaceHeader(header, 4);
    const auto byWhite = database.SortListByColumn(CAllGamesList(&database), kColumnWhite, false);
    EXPECT_EQ(byWhite->GetAt(0), 4);
    expectSameOrder(CAllGamesList(&database), "after a write");
}

TEST(PgnGameDatabase, KeepsTheIndexInMemoryWhenItCannotBeWritten)
{
    TempFolder folder;
    WriteBytes(folder.Path("m.pgn"), Game("A") + "\n\n" + Game("B") + "\n");
    // A directory of that name makes creating the index fail whatever rights the user has, so the
    // test also works for an administrator.
    std::filesystem::create_directory(folder.Path("m.pgi")); // the index's name is taken
    CPGNGameDatabase database;
    database.Open(folder.File("m.pgn"), false, false);
    EXPECT_TRUE(database.IndexInMemory());
    EXPECT_EQ(database.GetGameCount(), 2);
    // Only the index is affected; the PGN file stays writable, and an append extends the table
    // held in memory.
    EXPECT_FALSE(database.IsReadOnly());
    database.AppendGame(MakeGame(L"[White \"C\"]\n\n1. d4 *\n"));
    EXPECT_EQ(database.GetGameCount(), 3);
}

TEST(PgnGameDatabase, RefusesFilesBeyondThirtyTwoBitOffsets)
{
    TempFolder folder;
    {
        // The inner block closes the stream before the resize, so no buffered bytes are written
        // after the length has been set.
        std::ofstream out(folder.Path("big.pgn"), std::ios::binary);
        out << "[A]\n\n";
    }
    // The length is 4294967296, one more than a 32-bit value can hold. The table's last entry is
    // the end of the text, so such a file cannot be indexed.
    std::filesystem::resize_file(folder.Path("big.pgn"), 0x100000000ull); // sparse
    CPGNGameDatabase database;
    try {
        database.Open(folder.File("big.pgn"), false, true);
        FAIL() << "opened";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_osError, EFBIG);
    }
}

TEST(PgnGameDatabase, NameListsSkipUnknownValuesAndKeepCaseVariants)
{
    TempFolder folder;
    const std::string text = "[Event \"Open\"]\n[Site \"?\"]\n[White \"smith\"]\n[Black \"?\"]\n\n1. e4 *\n\n"
                             "[Event \"open\"]\n[White \"Smith\"]\n[Black \"\"]\n\n1. e4 *\n\n"
                             "[white \"Adams\"]\n[BLACK \"smith\"]\n\n1. e4 *\n\n";
    WriteBytes(folder.Path("n.pgn"), text);
    CPGNGameDatabase database;
    database.Open(folder.File("n.pgn"), false, false);
    std::vector<std::wstring> names;
    database.GetPlayerNames(names);
    // White and Black go into one list, and tag names match whatever their case. "smith" occurs in
    // two games but is listed once, while "Smith" counts as a different name.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Adams", L"Smith", L"smith"}));
    database.GetEventNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Open", L"open"}));
    database.GetSiteNames(names);
    // The vector still held the event names, so the call must clear it even when it finds nothing
    // to add.
    EXPECT_TRUE(names.empty());
    // Appends refresh the lists.
    database.AppendGame(MakeGame(L"[White \"Zed\"]\n\n1. d4 *\n"));
    database.GetPlayerNames(names);
    // Names sort by character code, capitals first: Adams, Smith, Zed, smith. An order that
    // ignored case would put Zed last.
    EXPECT_EQ(names.back(), L"smith");
    EXPECT_EQ(names.size(), 4u);
}

TEST(PgnGameDatabase, SearchesHeadersAndPositions)
{
    TempFolder folder;
    const std::string text = "[White \"Adams\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n"
                             "[White \"Brown\"]\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n\n"
                             "[White \"Adams\"]\n[Result \"0-1\"]\n\n1. d4 Nf6 0-1\n\n";
    WriteBytes(folder.Path("s.pgn"), text);
    CPGNGameDatabase database;
    database.Open(folder.File("s.pgn"), false, false);
    auto numbers = [](const CGameIndexList& list) {
        std::vector<int> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetAt(i));
        return out;
    };
    CHeaderSearchMask mask;
    EXPECT_EQ(database.Search(mask)->GetCount(), 3);
    mask.m_white = L"Adams";
    EXPECT_EQ(numbers(*database.Search(mask)), (std::vector<int>{0, 2}));
    mask.m_results = kMaskBlackWins;
    // Conditions combine: games 0 and 2 have Adams as White, and only game 2 of those was won by
    // Black.
    EXPECT_EQ(numbers(*database.Search(mask)), (std::vector<int>{2}));

    CHeaderSearchMask position;
    CGame d4 = MakeGame(L"[White \"x\"]\n\n1. d4 *\n");
    // The position wanted is the one after 1. d4, so the game is moved to the end of its line
    // first.
    d4.GoToLineEnd();
    position.m_positionSearch = true;
    position.m_position = d4.GetCurrentPosition();
    // Both games go on after 1. d4, so a position counts when a game passes through it, not just
    // when it ends there.
    EXPECT_EQ(numbers(*database.Search(position)), (std::vector<int>{1, 2}));
}

TEST(PgnGameDatabase, HeaderMasksReadNoMovetext)
{
    // The second game's moves cannot be played: a header search still finds it,
    // so it never parsed them; a position search has to, and passes it over.
    TempFolder folder;
    const std::string text = "[White \"Adams\"]\n[Result \"1-0\"]\n\n1. d4 d5 1-0\n\n"
                             "[White \"Adams\"]\n[Result \"1-0\"]\n\n1. Ke3 Qz9 {never ends 1-0\n\n";
    WriteBytes(folder.Path("m.pgn"), text);
    CPGNGameDatabase database;
    database.Open(folder.File("m.pgn"), false, false);
    ASSERT_EQ(database.GetGameCount(), 2);

    CHeaderSearchMask mask;
    mask.m_white = L"Adams";
    EXPECT_EQ(database.Search(mask)->GetCount(), 2);

    CHeaderSearchMask position;
    position.m_positionSearch = true;
    CGame d4d5 = MakeGame(L"[White \"x\"]\n\n1. d4 d5 *\n");
    d4d5.GoToLineEnd();
    position.m_position = d4d5.GetCurrentPosition();
    const auto found = database.Search(position);
    ASSERT_EQ(found->GetCount(), 1);
    EXPECT_EQ(found->GetAt(0), 0);
}

TEST(PgnGameDatabase, RequiredTagsFollowTheMask)
{
    CHeaderSearchMask mask;
    EXPECT_TRUE(GetRequiredPgnTags(mask).empty());
    mask.m_black = L"B";
    // A colour-bound name needs its own tag alone, so a search can skip decoding the others.
    EXPECT_EQ(GetRequiredPgnTags(mask), (std::vector<std::wstring>{L"Black"}));
    mask.m_ignoreColours = true;
    mask.m_ratingMin = 2000;
    // Ignoring colours adds White to Black, the rating limit needs both ratings, and medals are
    // kept in the Tags tag. The expected list also fixes the order in which the tags are returned.
    mask.m_medals = 1;
    EXPECT_EQ(GetRequiredPgnTags(mask),
              (std::vector<std::wstring>{L"White", L"Black", L"WhiteElo", L"BlackElo", L"Tags"}));
}

// Counts the reads of the PGN file.
class CCountingFile : public CFile {
public:
    // Counts calls, not bytes, then lets the real file do the work. Adding a read on opening,
    // however small, changes the totals the tests below expect.
    size_t Read(void* buffer, size_t count) override
    {
        ++m_reads;
        return CFile::Read(buffer, count);
    }
    int m_reads = 0;
};

// Puts a counting file in place of the one the database would create, through the virtual factory
// method.
class CCountingDatabase : public CPGNGameDatabase {
public:
    // Not owned: it is null until the database asks for its file, and valid only while the
    // database keeps that file.
    CCountingFile* m_file = nullptr;

protected:
    std::unique_ptr<CFile> CreateTextFile() override
    {
        auto file = std::make_unique<CCountingFile>();
        m_file = file.get();
        return file;
    }
};

TEST(PgnGameDatabase, OpensRealGamesWithAFewReadsOnceIndexed)
{
    const std::filesystem::path masters = std::filesystem::path(TALVORN_SOURCE_DIR) / "../shared/data/pgn/masters.pgn";
    if (!std::filesystem::exists(masters)) GTEST_SKIP() << "no shared data at " << masters;
    TempFolder folder;
    // Works on a copy, so the index is written to the scratch folder and not into the shared data.
    std::filesystem::copy_file(masters, folder.Path("m.pgn"));
    {
        CPGNGameDatabase database;
        // Opened read-only, yet the index it builds is stored, which is what lets the second open
        // do without a rebuild.
        database.Open(folder.File("m.pgn"), false, true);
        EXPECT_TRUE(database.WasRebuilt());
        EXPECT_EQ(database.GetGameCount(), 39694);
    }
    CCountingDatabase database;
    database.Open(folder.File("m.pgn"), false, true);
    EXPECT_FALSE(database.WasRebuilt());
    // The mark, then one byte at each of three games.
    EXPECT_EQ(database.m_file->m_reads, 4);
    CGame last;
    database.ReadGame(last, 39693);
    EXPECT_FALSE(last.GetHeader().m_white.empty());
}

TEST(PgnGameDatabase, TheEncodingOfAFileWithoutAMarkIsDecidedOnlyWhenTextOutsideAsciiIsRead)
{
    TempFolder folder;
    // Long enough that reading it through takes many reads.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += Game("Plain") + "\n\n";
    // The only game with letters outside ASCII is number 2000, the last one, so nothing read
    // before it raises the question of encoding.
    text += Game("L\xC3\xA9k\xC3\xB3") + "\n\n";
    WriteBytes(folder.Path("m.pgn"), text);
    {
        CPGNGameDatabase database;
        database.Open(folder.File("m.pgn"), false, false);
    }
    CCountingDatabase database;
    database.Open(folder.File("m.pgn"), false, true);
    ASSERT_FALSE(database.WasRebuilt());
    EXPECT_EQ(database.m_file->m_reads, 4); // the mark's place, then one byte at each of three games
    CGameHeader header;
    database.ReadHeader(header, 0);
    // The header of an ASCII game costs a single read, as its bytes mean the same in either
    // encoding.
    EXPECT_EQ(database.m_file->m_reads, 5);
    database.ReadHeader(header, 2000);
    EXPECT_EQ(header.m_white, L"L\u00E9k\u00F3");
    // One read for this header would make 6. More than that shows the file being read through to
    // decide between UTF-8 and a single-byte encoding, put off until this name needed it.
    EXPECT_GT(database.m_file->m_reads, 6);
}

} // namespace

} // namespace pgn_game_database_test
