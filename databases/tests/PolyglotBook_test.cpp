/*
 * Builds small opening books byte by byte, opens them from temporary files and checks the keys,
 * the decoded moves, the order of the listed moves and the move chosen in each mode. Entries start
 * as RawEntry values, PolyglotBytes turns them into file bytes, and OpenBook writes and opens the
 * file, after which a test asks by position or by raw key. Choices draw on a shared random source,
 * so the test that counts them seeds it before each count. The last tests compare an installed
 * book with a plain scan of its file and are skipped where it is missing.
 */
#include "databases/books/BookRandom.h"
#include "databases/books/PolyglotBook.h"
#include "databases/tests/BookTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace talvorn {

using namespace booktest;

namespace {

// One book record with its numbers in the machine's own byte order. PolyglotBytes and ScanFile
// convert to and from the order in the file.
struct RawEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
};

// Polyglot move field from coordinate text ("e1h1", "b2b1q").
uint16_t PolyglotMove(const std::string& text)
{
    // The text needs at least four characters, since these are read without a check. Files and
    // rows count from 0, so "e1" gives file 4 and row 0.
    const int fromFile = text[0] - 'a', fromRow = text[1] - '1';
    const int toFile = text[2] - 'a', toRow = text[3] - '1';
    int promotion = 0;
    // The letters n, b, r and q give 1 to 4. For another letter find returns npos, and adding 1
    // wraps that to 0, which means no promotion.
    if (text.size() > 4) promotion = std::string("nbrq").find(text[4]) + 1;
    // Three bits for each file and row, then the promotion. "e1h1" gives 7 + (4 << 6) = 263, and
    // "b2b1q" gives 1 + (1 << 6) + (1 << 9) + (4 << 12) = 16961.
    return static_cast<uint16_t>(toFile | toRow << 3 | fromFile << 6 | fromRow << 9 | promotion << 12);
}

// A book file of the entries, sorted by key as the format requires (stable,
// so entries of one key keep the order given).
std::vector<uint8_t> PolyglotBytes(std::vector<RawEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RawEntry& a, const RawEntry& b) { return a.key < b.key; });
    std::vector<uint8_t> bytes;
    for (const RawEntry& e : entries) {
        // The file holds its numbers with the highest byte first, so the key is written from bit
        // 56 down, whatever the byte order of the machine.
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(e.key >> shift));
        bytes.push_back(static_cast<uint8_t>(e.move >> 8));
        bytes.push_back(static_cast<uint8_t>(e.move));
        bytes.push_back(static_cast<uint8_t>(e.weight >> 8));
        bytes.push_back(static_cast<uint8_t>(e.weight));
        // Four zero bytes fill the record up to 16: 8 for the key, 2 for the move, 2 for the
        // weight and these.
        bytes.insert(bytes.end(), 4, 0);
    }
    return bytes;
}

std::vector<std::string> Listed(CPolyglotBook& book, const CPosition& position)
{
    return MoveTexts(book.ListMoves(position.GetSetup()));
}

TEST(PolyglotKey, PublishedKeysOfTheFormat)
{
    struct Case {
        std::vector<std::string> moves;
        uint64_t key;
    };
    // The lines reach the parts of a key that the pieces alone do not show. After f7f5 the pawn on
    // e5 can capture en passant, while e2e4 leaves no such capture. The moves e1e2 and e8f7 each
    // end one side's castling rights, and a1a3 ends only White's long castling.
    const Case cases[] = {
        {{}, 0x463B96181691FC9CULL},
        {{"e2e4"}, 0x823C9B50FD114196ULL},
        {{"e2e4", "d7d5"}, 0x0756B94461C50FB0ULL},
        {{"e2e4", "d7d5", "e4e5"}, 0x662FAFB965DB29D4ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22A48B5A8E47FF78ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652A607CA3F242C1ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00FDD303C946BDD9ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3C8123EA7B067637ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5C3F9B829B279560ULL},
    };
    for (const Case& c : cases) {
        // The empty move list needs its own label, because back() must not be called on an empty
        // vector.
        SCOPED_TRACE(c.moves.empty() ? std::string("start") : c.moves.back());
        EXPECT_EQ(ComputePolyglotKey(Play(CPosition(), c.moves)), c.key);
    }
}

TEST(PolyglotMove, DecodesSquaresPromotionsAndCastling)
{
    const CPosition castle = FromFen(L"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const CPosition castleBlack = FromFen(L"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    // The stored move is the same e1h1 as in White's short castling, but a rook stands on e1 and
    // the king on a1. Decoding must therefore look at the piece and not only at the squares.
    const CPosition rookOnE1 = FromFen(L"4k3/8/8/8/8/8/8/K3R2R w - - 0 1");
    const CPosition promoteBlack = FromFen(L"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1");
    struct Case {
        const char* name;
        const CPosition* position;
        std::string stored;
        std::string decoded;
        int promotion;
    };
    const Case cases[] = {
        {"white short castling", &castle, "e1h1", "e1g1", 0},
        {"white long castling", &castle, "e1a1", "e1c1", 0},
        {"black short castling", &castleBlack, "e8h8", "e8g8", 0},
        {"black long castling", &castleBlack, "e8a8", "e8c8", 0},
        {"a rook on e1 is no castling", &rookOnE1, "e1h1", "e1h1", 0},
        {"black queen promotion", &promoteBlack, "b2b1q", "b2b1q", kQueen | kBlack},
        {"black knight promotion", &promoteBlack, "b2b1n", "b2b1n", kKnight | kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChessMove move = DecodePolyglotMove(*c.position, PolyglotMove(c.stored));
        EXPECT_EQ(MoveText(move), c.decoded);
        EXPECT_EQ(move.promotion, c.promotion);
    }
    // Promotion values 5 to 7 read as a queen.
    EXPECT_EQ(DecodePolyglotMove(promoteBlack, static_cast<uint16_t>(PolyglotMove("b2b1") | 6 << 12)).promotion,
              kQueen | kBlack);
}

TEST(PolyglotChoice, ModeWeights)
{
    // The expected values fit a square root in Blitz and a fourth root in Gambit, cut to a whole
    // number: 15 to the fourth is 50625 and 16 to the fourth is 65536, so 65535 gives 15.
    // Tournament, and a mode number such as 7, leave the weight as it is.
    EXPECT_EQ(PolyglotChoiceWeight(100, kBookModeBlitz), 10);
    EXPECT_EQ(PolyglotChoiceWeight(1, kBookModeBlitz), 1);
    EXPECT_EQ(PolyglotChoiceWeight(256, kBookModeGambit), 4);
    EXPECT_EQ(PolyglotChoiceWeight(65535, kBookModeGambit), 15);
    EXPECT_EQ(PolyglotChoiceWeight(100, kBookModeTournament), 100);
    EXPECT_EQ(PolyglotChoiceWeight(100, 7), 100);
}

class PolyglotFixture : public ::testing::Test {
protected:
    std::unique_ptr<CPolyglotBook> OpenBook(const std::vector<uint8_t>& bytes)
    {
        m_file = std::make_unique<TempFile>("book.bin", bytes);
        return OpenPolyglotBook(m_file->Path());
    }
    // Keeps the file in place after OpenBook returns, for as long as a test reads from the book.
    // It holds one file, so a second OpenBook lets go of the first.
    std::unique_ptr<TempFile> m_file;
};

TEST_F(PolyglotFixture, ListsHeaviestFirstWithClassesAndFileOrderForTies)
{
    const CPosition start;
    const uint64_t key = ComputePolyglotKey(start);
    const CPosition afterE4 = Play(start, {"e2e4"});
    // The entries at key - 1 and key + 1 would show a search that runs one record too far at
    // either end. The two entries of weight 30 show that a tie keeps the order of the file.
    auto book = OpenBook(PolyglotBytes({
        {key - 1, PolyglotMove("a2a3"), 9}, // a neighbouring key
        {key, PolyglotMove("g1f3"), 30},
        {key, PolyglotMove("d2d4"), 100},
        {key, PolyglotMove("c2c4"), 30},
        {key, PolyglotMove("b2b3"), 15},
        {key, PolyglotMove("h2h3"), 5},
        {key, PolyglotMove("a2a4"), 2},
        {key + 1, PolyglotMove("a2a3"), 9},
        {ComputePolyglotKey(afterE4), PolyglotMove("e7e5"), 1},
    }));
    ASSERT_EQ(book->GetFileState(), BookFileState::Ready);
    const std::vector<BookMoveEntry> entries = book->ListMoves(start.GetSetup());
    EXPECT_EQ(MoveTexts(entries), (std::vector<std::string>{"d2d4", "g1f3", "c2c4", "b2b3", "h2h3", "a2a4"}));
    std::vector<int> classes;
    for (const BookMoveEntry& e : entries)
        classes.push_back(e.m_class);
    // Ratios 1, .3, .3, .15, .05, .02 of the heaviest.
    EXPECT_EQ(classes, (std::vector<int>{0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(Listed(*book, afterE4), std::vector<std::string>{"e7e5"});
    EXPECT_TRUE(Listed(*book, Play(start, {"d2d4"})).empty());

    book->SetBookMode(kBookModeBestMove);
    EXPECT_EQ(MoveText(book->ChooseMove(start.GetSetup())), "d2d4");
    // Off stops the choice of a move but not the listing: the six moves are still there.
    book->SetBookMode(kBookModeOff);
    EXPECT_TRUE(book->ChooseMove(start.GetSetup()).IsNull());
    EXPECT_EQ(book->ListMoves(start.GetSetup()).size(), 6u);
}

TEST_F(PolyglotFixture, AnIllegalEntryDropsTheWholePosition)
{
    const CPosition start;
    auto book = OpenBook(PolyglotBytes({
        {ComputePolyglotKey(start), PolyglotMove("e2e4"), 10},
        {ComputePolyglotKey(start), PolyglotMove("e2e5"), 5},
    }));
    // The legal e2e4 is dropped along with e2e5, so one bad entry leaves the position without book
    // moves.
    EXPECT_TRUE(book->ListMoves(start.GetSetup()).empty());
    for (BookMode mode : {0, 1, 2, 3, 4}) {
        book->SetBookMode(mode);
        EXPECT_TRUE(book->ChooseMove(start.GetSetup()).IsNull()) << mode;
    }
}

TEST_F(PolyglotFixture, CastlingAndBlackPromotionAreListedInProgramForm)
{
    const CPosition castle = FromFen(L"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    const CPosition promote = FromFen(L"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1");
    auto book = OpenBook(PolyglotBytes({
        {ComputePolyglotKey(castle), PolyglotMove("e1h1"), 10},
        {ComputePolyglotKey(castle), PolyglotMove("e1a1"), 5},
        {ComputePolyglotKey(promote), PolyglotMove("b2b1q"), 10},
    }));
    // The file stores castling as the king moving onto its own rook. Taken literally that is
    // illegal and would drop the position, so the moves have to be converted before they are
    // checked.
    EXPECT_EQ(Listed(*book, castle), (std::vector<std::string>{"e1g1", "e1c1"}));
    const std::vector<BookMoveEntry> promotion = book->ListMoves(promote.GetSetup());
    ASSERT_EQ(promotion.size(), 1u);
    EXPECT_EQ(promotion[0].m_promotion, kQueen | kBlack);
}

TEST_F(PolyglotFixture, ZeroWeightsAreBadAndTheFirstIsChosen)
{
    const CPosition start;
    auto book = OpenBook(PolyglotBytes({
        {ComputePolyglotKey(start), PolyglotMove("c2c4"), 0},
        {ComputePolyglotKey(start), PolyglotMove("e2e4"), 0},
    }));
    for (const BookMoveEntry& e : book->ListMoves(start.GetSetup()))
        EXPECT_EQ(e.m_class, kBookClassBad);
    // With a total weight of 0 there is nothing to draw from, yet a move is still returned: the
    // first in file order, c2c4.
    for (BookMode mode : {1, 2, 3, 7}) {
        book->SetBookMode(mode);
        EXPECT_EQ(MoveText(book->ChooseMove(start.GetSetup())), "c2c4") << mode;
    }
}

TEST_F(PolyglotFixture, WeightedAndUniformChoicesFollowTheDrawnValue)
{
    const CPosition start;
    auto book = OpenBook(PolyglotBytes({
        {ComputePolyglotKey(start), PolyglotMove("e2e4"), 100},
        {ComputePolyglotKey(start), PolyglotMove("d2d4"), 1},
    }));
    // Count the choices over a fixed sequence of draws: in Blitz the weights
    // are 10 and 1, in Tournament 100 and 1, in Random both are equal.
    auto countSecond = [&](BookMode mode) {
        book->SetBookMode(mode);
        // Seeding again for each mode gives every count the same draws, so the results repeat and
        // do not depend on the order of the calls below.
        SeedBookRandom(12345);
        int second = 0;
        for (int i = 0; i < 2200; ++i)
            second += MoveText(book->ChooseMove(start.GetSetup())) == "d2d4";
        return second;
    };
    // Of 2200 draws the second move should get 1 in 11 in Blitz, which is 200, 1 in 101 in
    // Tournament, about 22, and half in Random, 1100. The margins are more than three standard
    // deviations wide, and Best Move must never pick the lighter move.
    EXPECT_NEAR(countSecond(kBookModeBlitz), 200, 60);
    EXPECT_NEAR(countSecond(kBookModeTournament), 22, 15);
    EXPECT_NEAR(countSecond(kBookModeRandom), 1100, 120);
    EXPECT_EQ(countSecond(kBookModeBestMove), 0);
}

TEST_F(PolyglotFixture, DamagedAndEmptyFiles)
{
    // 17 bytes are one whole record and one byte over, so the length alone marks the file as
    // damaged. Such a book still opens and simply has no moves.
    auto damaged = OpenBook(std::vector<uint8_t>(17, 0));
    EXPECT_EQ(damaged->GetFileState(), BookFileState::Damaged);
    EXPECT_TRUE(damaged->ListMoves(CPosition().GetSetup()).empty());
    EXPECT_TRUE(damaged->ChooseMove(CPosition().GetSetup()).IsNull());

    auto empty = OpenBook({});
    // A file without records has a valid length, so it counts as ready and not as damaged.
    EXPECT_EQ(empty->GetFileState(), BookFileState::Ready);
    EXPECT_TRUE(empty->ListMoves(CPosition().GetSetup()).empty());

    // A missing file is reported by an exception, not by a file state.
    EXPECT_THROW(OpenPolyglotBook(L"/nonexistent/talvorn/book.bin"), CFileException);
}

TEST_F(PolyglotFixture, BisectionFindsEveryRunOfKeys)
{
    // 20,000 entries: keys 10, 20, ..., with 1 to 3 entries each.
    std::vector<RawEntry> entries;
    // Key 10 * k gets k % 3 + 1 entries: 2 for key 10, 3 for key 20, 1 for key 30. The size is
    // tested only between keys, so the last run is complete. The move field merely numbers the
    // entries of a key, as no move is decoded here.
    for (uint64_t k = 1; entries.size() < 20000; ++k)
        for (uint64_t n = 0; n <= k % 3; ++n)
            entries.push_back({k * 10, static_cast<uint16_t>(n), 1});
    auto book = OpenBook(PolyglotBytes(entries));
    const uint64_t lastKey = entries.back().key;
    PolyglotEntry read[kBookMoveCapacity];
    for (int pass = 0; pass < 2; ++pass) { // the second pass runs on kept probes
        // Steps of 5 also ask for a missing key between every two runs, and the range goes past
        // both ends of the file.
        for (uint64_t key = 0; key <= lastKey + 10; key += 5) {
            const uint64_t expected = (key % 10 == 0 && key >= 10 && key <= lastKey) ? key / 10 % 3 + 1 : 0;
            // The result points just past the last entry read, so its distance from the buffer's
            // start is the count, and a missing key gives the start itself.
            PolyglotEntry* end = book->ReadEntries(key, read);
            ASSERT_EQ(static_cast<uint64_t>(end - read), expected) << key;
            for (PolyglotEntry* e = read; e != end; ++e)
                EXPECT_EQ(e->m_key, key);
        }
    }
    EXPECT_EQ(book->ReadEntries(UINT64_MAX, read), read);
}

TEST_F(PolyglotFixture, KeepsAtMost256EntriesOfAKey)
{
    const CPosition start;
    std::vector<RawEntry> entries(300, RawEntry{ComputePolyglotKey(start), PolyglotMove("e2e4"), 1});
    auto book = OpenBook(PolyglotBytes(entries));
    PolyglotEntry read[kBookMoveCapacity];
    EXPECT_EQ(book->ReadEntries(ComputePolyglotKey(start), read) - read, 256);
    // The 256 entries all hold the same move and are listed one by one: repeated moves are not
    // merged.
    EXPECT_EQ(book->ListMoves(start.GetSetup()).size(), 256u);
}

// The Polyglot book of Debian's gnuchess-book package.
const char* const kDebianBook = "/usr/share/games/gnuchess/book.bin";

class DebianBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test uses m_book while it
        // is still null.
        if (!std::filesystem::exists(kDebianBook))
            GTEST_SKIP() << "Debian's gnuchess-book is not installed (" << kDebianBook << ")";
        m_book = OpenPolyglotBook(std::filesystem::path(kDebianBook).wstring());
    }

    // The entries of a key straight from the file, in file order.
    static std::vector<RawEntry> ScanFile(uint64_t key)
    {
        // Reads every record from start to end instead of bisecting, so an error in the book's
        // search cannot hide in the expected result as well.
        std::ifstream in(kDebianBook, std::ios::binary);
        std::vector<RawEntry> found;
        unsigned char b[16];
        // The loop ends at the first read that does not get a full 16 bytes, so an incomplete
        // record at the end is ignored.
        while (in.read(reinterpret_cast<char*>(b), 16)) {
            uint64_t k = 0;
            for (int i = 0; i < 8; ++i)
                k = k << 8 | b[i];
            if (k == key)
                found.push_back(
                    {k, static_cast<uint16_t>(b[8] << 8 | b[9]), static_cast<uint16_t>(b[10] << 8 | b[11])});
        }
        return found;
    }

    std::unique_ptr<CPolyglotBook> m_book;
};

TEST_F(DebianBook, ListsExactlyTheFileEntriesHeaviestFirst)
{
    const std::vector<CPosition> positions = {
        CPosition(),
        Play(CPosition(), {"e2e4"}),
        Play(CPosition(), {"d2d4", "g8f6", "c2c4"}),
        Play(CPosition(), {"e2e4", "c7c5", "g1f3", "d7d6"}),
    };
    for (const CPosition& position : positions) {
        std::vector<RawEntry> expected = ScanFile(ComputePolyglotKey(position));
        // Without this, a wrong key would give an empty scan and an empty list, and the two would
        // agree.
        ASSERT_FALSE(expected.empty());
        // The sort must be stable, because the book lists moves of equal weight in file order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const RawEntry& a, const RawEntry& b) { return a.weight > b.weight; });
        std::vector<std::string> expectedTexts;
        for (const RawEntry& e : expected)
            expectedTexts.push_back(MoveText(DecodePolyglotMove(position, e.move)));
        EXPECT_EQ(MoveTexts(m_book->ListMoves(position.GetSetup())), expectedTexts);
    }
}

TEST_F(DebianBook, StartPositionAndCastling)
{
    const std::vector<std::string> start = Listed(*m_book, CPosition());
    // The count and the first move belong to the book in this package; another book at the same
    // path could fail here without a fault in the reader.
    ASSERT_EQ(start.size(), 13u);
    EXPECT_EQ(start.front(), "e2e4");

    // White can castle at the end of this line and Black at the end of the next, so both sides'
    // castling is seen in a real book, in the form the program uses.
    const std::vector<std::string> ruy =
        Listed(*m_book, Play(CPosition(), {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"}));
    EXPECT_NE(std::find(ruy.begin(), ruy.end(), "e1g1"), ruy.end());
    const std::vector<std::string> kingsIndian =
        Listed(*m_book, Play(CPosition(), {"d2d4", "g8f6", "c2c4", "g7g6", "b1c3", "f8g7", "e2e4", "d7d6", "g1f3"}));
    EXPECT_NE(std::find(kingsIndian.begin(), kingsIndian.end(), "e8g8"), kingsIndian.end());
}

} // namespace

} // namespace talvorn
