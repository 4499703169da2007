/*
 * Checks an opening book stored in three files (vtg, vto, vtb): its format tables, lookups,
 * behaviour on damaged bytes, move weights and the builder that makes it from PGN. Hand-made
 * positions go through CPagedBookWriter to a temporary folder; WrittenFiles reads the bytes back
 * and BookFiles::Open serves them from memory, so a test can change single bytes between writing
 * and opening. The builder test instead writes from games, opens the book by path and compares it
 * with its own replay. Positions are looked up in their normalised form, so moves and results must
 * come back turned to the real board. The random generator is seeded apart from any book, so
 * drawing tests seed it first.
 */
#include "databases/books/PagedPositionBook.h"

#include "core/chess/SymbolAnnotation.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "databases/FileFormats.h"
#include "databases/books/BookRandom.h"
#include "databases/books/PagedBookBuilder.h"
#include "databases/books/PagedBookFormat.h"
#include "databases/books/PagedBookWriter.h"
#include "databases/native/PositionKey.h"
#include "databases/tests/BookTestSupport.h"
#include "platform/MemFile.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>

using namespace talvorn;
using namespace talvorn::booktest;

namespace {

// Takes from-square, to-square and an optional promotion letter. The text needs at least four
// characters: for "e2e4" text[4] is the terminating zero, which leaves promotion at 0. Only 'q' is
// recognised, so any other fifth letter gives a plain move.
ChessMove MoveOf(const char* text)
{
    int promotion = 0;
    if (text[4] == 'q') promotion = kQueen;
    return ChessMove(SquareFromText(text), SquareFromText(text + 2), promotion);
}

// A file that cannot be opened yields an empty vector, not an error; a wrong path therefore shows
// up later as a book in which nothing is found.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The three files of a book, held in memory so tests can damage them.
struct BookFiles {
    std::vector<uint8_t> vtg, vto, vtb;

    // Each call opens a new book over the present bytes. PagedBookChoice::Build keeps the book
    // after its temporary BookFiles is gone, so an opened book must not refer back to these
    // vectors.
    std::unique_ptr<CPagedPositionBook> Open() const
    {
        auto book = std::make_unique<CPagedPositionBook>();
        book->Open(std::make_unique<CMemFile>(vtg), std::make_unique<CMemFile>(vto), std::make_unique<CMemFile>(vtb));
        return book;
    }
};

// Only the vtg path is given to the writer; the other two files are expected beside it under the
// same stem. The folder object has to live until all three are read, which it does, as the return
// value is built before it is destroyed.
BookFiles WrittenFiles(const CPagedBookWriter& writer)
{
    TempFile folder("unused", {});
    const std::filesystem::path path = folder.Folder() / "book.vtg";
    writer.Write(path.wstring());
    return {ReadBytes(path), ReadBytes(folder.Folder() / "book.vto"), ReadBytes(folder.Folder() / "book.vtb")};
}

// The arguments run white, draws, black, while SetResults takes black, draws, white; the swap here
// is intended. Both game counts become the sum, so Statistics(5, 2, 1) has 8 games.
CBookStatistics Statistics(int white, int draws, int black)
{
    CBookStatistics statistics;
    statistics.SetResults(black, draws, white);
    statistics.m_storedGames = statistics.m_allGames = white + draws + black;
    return statistics;
}

// Keeps the order of the moves, so callers can compare the stored order and not just the set.
std::vector<std::string> Texts(const std::vector<PagedBookMove>& moves)
{
    std::vector<std::string> texts;
    for (const PagedBookMove& move : moves)
        texts.push_back(MoveText(move.m_node.GetMove()));
    return texts;
}

// The table must equal what the generator yields now, and 256 different values over 256 indices
// mean that no two share one. Only then can an inverse exist, and the loop checks it at each
// index.
TEST(PagedBookFormat, MovePermutationIsItsGeneratorsOutputWithItsInverse)
{
    EXPECT_EQ(GeneratePagedMovePermutation(), kPagedMovePermutation);
    std::set<int> values(kPagedMovePermutation.begin(), kPagedMovePermutation.end());
    EXPECT_EQ(values.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(kPagedMoveInverse[kPagedMovePermutation[i]], i);
}

// The flags add up from the steps taken. 1 swaps the colours and turns the ranks, so Black's king
// on e8 becomes the mover's on e1. 2 mirrors the files (c1 to f1) and 4 the ranks: with 2 | 4, c7
// goes to f7 and then f2. 8 reflects in the a8-h1 diagonal, g3 to f2. In the last case 1 takes g1
// to g8 and 4 brings it back to g1.
TEST(PagedBookFormat, NormalisationFlagsAndWhereTheKingEnds)
{
    const struct {
        const wchar_t* fen;
        int flags;
        const char* king;
    } cases[] = {
        {L"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 1, "e1"},      {L"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, "e1"},
        {L"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 1, "e1"}, {L"4k3/pp6/8/8/8/8/PP6/2K5 w - - 0 1", 2, "f1"},
        {L"8/2K5/8/8/8/8/4k3/7R w - - 0 1", 2 | 4, "f2"},   {L"8/8/8/8/8/6K1/k7/7R w - - 0 1", 8, "f2"},
        {L"8/8/8/8/8/8/1K6/6kR b - - 0 1", 1 | 4, "g1"},
    };
    for (const auto& c : cases) {
        PositionSetup setup = FromFen(c.fen).GetSetup();
        EXPECT_EQ(NormalisePagedBookPosition(setup), c.flags) << WideToUtf8(c.fen);
        EXPECT_EQ(setup.sideToMove, 0);
        EXPECT_EQ(setup.board[SquareFromText(c.king)], kKing) << WideToUtf8(c.fen);
    }
    // Runs through all 16 combinations of the four flags, also those no case above produces,
    // because a stored move is only right if each square survives the way there and back.
    for (int flags = 0; flags < 16; ++flags)
        for (int square = 0; square < 64; ++square)
            EXPECT_EQ(RestorePagedBookSquare(NormalisePagedBookSquare(square, flags), flags), square);
}

TEST(PagedPositionBook, MovesStatisticsAndMarksComeBackForEveryTransform)
{
    struct Case {
        const wchar_t* fen;
        std::vector<PagedBookWriterMove> moves;
        std::vector<std::string> expected; // promotions cannot be stored
    };
    // The positions need different transforms: none, colours swapped with both castlings, colours
    // swapped with a promotion to leave out, files and ranks mirrored, the diagonal, and colours
    // swapped with ranks mirrored.
    const Case cases[] = {
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {{MoveOf("e2e4"), 0, 0}, {MoveOf("g1f3"), 2, 5}, {MoveOf("b1c3"), 7, 0}},
         {"e2e4", "g1f3", "b1c3"}},
        {L"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1",
         {{MoveOf("e8g8"), 1, 0}, {MoveOf("e8c8"), 0, 1}, {MoveOf("a7a5"), 0, 0}},
         {"e8g8", "e8c8", "a7a5"}},
        {L"4k3/pp6/8/8/8/8/PP5p/2K5 b - - 0 1", {{MoveOf("h2h1q"), 0, 0}, {MoveOf("b7b5"), 3, 0}}, {"b7b5"}},
        {L"8/2K5/8/8/8/8/4k3/7R w - - 0 1", {{MoveOf("h1h2"), 0, 0}, {MoveOf("c7d6"), 0, 0}}, {"h1h2", "c7d6"}},
        {L"8/8/8/8/8/6K1/k7/7R w - - 0 1", {{MoveOf("h1h8"), 0, 0}, {MoveOf("g3f2"), 0, 0}}, {"h1h8", "g3f2"}},
        {L"8/8/8/8/8/8/1K6/6kR b - - 0 1", {{MoveOf("g1h1"), 0, 0}, {MoveOf("g1g2"), 0, 0}}, {"g1h1", "g1g2"}},
    };
    // All cases go into one book, so each lookup must also tell its position from the other five.
    CPagedBookWriter writer;
    for (const Case& c : cases) {
        CBookStatistics statistics = Statistics(5, 2, 1);
        // Four rated games with a sum of 10000 give White an average of 2500, checked below;
        // Black's rated games stay 0 and must come back as 0.
        statistics.m_ratedWhiteGames = 4;
        statistics.m_whiteRatingSum = 10000;
        ASSERT_TRUE(writer.AddPosition(FromFen(c.fen).GetSetup(), statistics, c.moves, {0x40, 7}));
    }
    const BookFiles files = WrittenFiles(writer);
    const auto book = files.Open();
    ASSERT_EQ(book->GetFileState(), BookFileState::Ready);
    for (const Case& c : cases) {
        const std::string fen = WideToUtf8(c.fen);
        CBookStatistics statistics;
        std::vector<PagedBookMove> moves;
        std::array<uint8_t, 2> marks{};
        ASSERT_TRUE(book->LookUp(FromFen(c.fen).GetSetup(), &statistics, &moves, &marks)) << fen;
        EXPECT_EQ(Texts(moves), c.expected) << fen;
        for (size_t i = 0; i < moves.size() && i < c.moves.size(); ++i) {
            // Where the promotion was dropped, one move came back for two given, so index i no
            // longer names the same move in both lists and the comparison is skipped.
            if (c.expected.size() != c.moves.size()) break;
            EXPECT_EQ(moves[i].m_class, c.moves[i].m_class) << fen;
            const auto symbols = moves[i].m_node.m_annotations.GetSymbols();
            // A move without symbols counts as symbol 0, so the reader may leave the annotation
            // out for an unmarked move.
            EXPECT_EQ(symbols ? (*symbols)[SymbolSlotMove] : 0, c.moves[i].m_symbol) << fen;
        }
        // White's wins must come back as White's even where Black is to move and the position was
        // normalised with the colours swapped.
        EXPECT_EQ(statistics.m_whiteWins, 5) << fen;
        EXPECT_EQ(statistics.m_blackWins, 1) << fen;
        EXPECT_EQ(statistics.m_draws, 2) << fen;
        EXPECT_EQ(statistics.m_storedGames, 8) << fen;
        EXPECT_EQ(statistics.GetAverageElo(0), 2500) << fen;
        EXPECT_EQ(statistics.m_ratedBlackGames, 0) << fen;
        EXPECT_EQ(marks, (std::array<uint8_t, 2>{0x40, 7})) << fen;
    }
    // A position that was never added gives false, here with null for each output.
    EXPECT_FALSE(book->LookUp(FromFen(L"4k3/8/8/8/8/8/8/4K2R w - - 0 1").GetSetup(), nullptr, nullptr, nullptr));
}

// The rook on a1 is shut in by its own pawn on a2, so a1a3 is illegal, yet the writer stores it.
// The reader has to drop it without shifting what belongs to its neighbours: g1f3 moves up to
// index 1 and keeps its class 1.
TEST(PagedPositionBook, AStoredMoveThatIsNotLegalIsDropped)
{
    CPagedBookWriter writer;
    writer.AddPosition(CPosition().GetSetup(), Statistics(1, 0, 0),
                       {{MoveOf("e2e4"), 0, 0}, {MoveOf("a1a3"), 0, 0}, {MoveOf("g1f3"), 1, 0}});
    std::vector<PagedBookMove> moves;
    ASSERT_TRUE(WrittenFiles(writer).Open()->LookUp(CPosition().GetSetup(), nullptr, &moves, nullptr));
    EXPECT_EQ(Texts(moves), (std::vector<std::string>{"e2e4", "g1f3"}));
    EXPECT_EQ(moves[1].m_class, 1);
}

// A book of one position at the start of its first page, and where its
// fields lie: the key (header byte) at 4096 + 4, the moves field after it.
class DamagedPagedBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PageStart counts on this 512; changing one without the other would make the tests damage
        // the wrong bytes.
        CPagedBookWriter writer(512);
        writer.AddPosition(CPosition().GetSetup(), Statistics(3, 1, 2), {{MoveOf("e2e4"), 0, 0}});
        files = WrittenFiles(writer);
        uint8_t key[32];
        // The key's length depends on the position, so it is measured here; the fields after the
        // key are found by adding it.
        keyLength = EncodeBookPositionKey(CPosition(), key, sizeof key);
    }
    // The entry's page: the only page after the empty page 0.
    size_t PageStart() const { return 4096 + 512; }
    // An entry that is found but has lost its only move counts as not found, so damage to the
    // moves field shows up too.
    bool Found(const BookFiles& damaged) const
    {
        std::vector<PagedBookMove> moves;
        return damaged.Open()->LookUp(CPosition().GetSetup(), nullptr, &moves, nullptr) && !moves.empty();
    }

    BookFiles files;
    size_t keyLength = 0;
};

TEST_F(DamagedPagedBook, EveryReadStaysInsideItsFileAndPage)
{
    // Without this check on the undamaged book, a book that could never be read would pass all
    // cases below.
    ASSERT_TRUE(Found(files));
    const size_t page = PageStart();
    // The page starts at 4096 + 512 = 4608 and its first entry 4 bytes later, at 4612. Bytes 2 and
    // 3 of the page hold the end offset, high byte first: 0 and 6 make it 6, two bytes into the
    // entry that begins at 4.
    const size_t movesField = page + 4 + keyLength;
    const struct {
        const char* what;
        std::function<void(BookFiles&)> damage;
    } cases[] = {
        {"moves field of length 0", [&](BookFiles& f) { f.vtg[movesField] = 0; }},
        {"moves field past the page end", [&](BookFiles& f) { f.vtg[movesField] = 255; }},
        {"key of length 0", [&](BookFiles& f) { f.vtg[page + 4] &= 0xE0; }},
        {"end offset beyond the page", [&](BookFiles& f) { f.vtg[page + 2] = 0xFF; }},
        {"end offset inside the key", [&](BookFiles& f) { f.vtg[page + 3] = 6, f.vtg[page + 2] = 0; }},
        {"page cut short", [&](BookFiles& f) { f.vtg.resize(page + 100); }},
        {"page size 0", [&](BookFiles& f) { f.vtg[10] = f.vtg[11] = 0; }},
        {"descriptor count beyond the file",
         [&](BookFiles& f) {
             // Both count bytes take their highest value while the file shrinks to 2000 bytes,
             // which also cuts off the entry's page at 4608.
             f.vtg[1026] = f.vtg[1027] = 0xFF;
             f.vtg.resize(2000);
         }},
        {"slot before the page array", [&](BookFiles& f) { f.vto[8] = 0x7F; }},
        {"page array cut", [&](BookFiles& f) { f.vto.resize(16); }},
        {"page number beyond the file", [&](BookFiles& f) { std::fill(f.vto.begin() + 16, f.vto.end(), 0x7F); }},
        {"upper bound 0", [&](BookFiles& f) { std::fill(f.vtb.begin() + 8, f.vtb.begin() + 12, 0); }},
        {"bitmap cut", [&](BookFiles& f) { f.vtb.resize(12); }},
        {"every slot overflowed", [&](BookFiles& f) { std::fill(f.vtb.begin() + 16, f.vtb.end(), 0xFF); }},
        {"empty files", [&](BookFiles& f) { f.vtg.clear(), f.vto.clear(), f.vtb.clear(); }},
    };
    for (const auto& c : cases) {
        // Each case damages its own copy, so no damage carries over into the next one.
        BookFiles damaged = files;
        c.damage(damaged);
        EXPECT_FALSE(Found(damaged)) << c.what;
        // Opening, choosing and listing must end quietly with no move; an exception from any of
        // them would fail the test.
        const auto book = damaged.Open();
        EXPECT_TRUE(book->ChooseMove(CPosition().GetSetup()).IsNull()) << c.what;
        EXPECT_TRUE(book->ListMoves(CPosition().GetSetup()).empty()) << c.what;
    }
}

TEST_F(DamagedPagedBook, NegativeCountersReadAsZero)
{
    // The 3 steps over the moves field: its length byte and two bytes for the single move. With a
    // second move in SetUp this offset would be wrong.
    const size_t statisticsField = PageStart() + 4 + keyLength + 3;
    // Bytes of 0xFF read as -1 in a signed counter. The lookup must still succeed and turn the
    // counters into 0, not reject the entry.
    std::fill(files.vtg.begin() + static_cast<ptrdiff_t>(statisticsField),
              files.vtg.begin() + static_cast<ptrdiff_t>(statisticsField + 12), 0xFF);
    files.vtg[statisticsField + 19] = 0x80; // White rating sum negative
    CBookStatistics statistics;
    ASSERT_TRUE(files.Open()->LookUp(CPosition().GetSetup(), &statistics, nullptr, nullptr));
    EXPECT_EQ(statistics.m_storedGames, 0);
    EXPECT_EQ(statistics.m_scoredGames, 0);
    EXPECT_EQ(statistics.m_whiteWins, 0);
    EXPECT_EQ(statistics.m_whiteRatingSum, 0);
}

// NaN compares false with any bound, and converting a double outside int's range is undefined in
// C++, so the limits must be applied before the conversion. A value in range is cut, not rounded:
// 12.9 gives 12.
TEST(PagedBookWeights, ClampedBeforeConversion)
{
    EXPECT_EQ(ClampBookWeight(std::nan("")), 0);
    EXPECT_EQ(ClampBookWeight(-5.0), 0);
    EXPECT_EQ(ClampBookWeight(1e300), INT_MAX);
    EXPECT_EQ(ClampBookWeight(12.9), 12);
}

// Start position with e4 (good), d4 (class 1), c4 ("?!") and Nf3; the
// positions after them carry the statistics given.
class PagedBookChoice : public ::testing::Test {
protected:
    // Replaces the book. A move missing from the map is still stored at the start position but
    // leads to a position the book lacks, which is how the tests get moves without games.
    void Build(const std::map<std::string, CBookStatistics>& after)
    {
        CPagedBookWriter writer;
        writer.AddPosition(
            CPosition().GetSetup(), Statistics(10, 10, 10),
            {{MoveOf("e2e4"), 0, 0}, {MoveOf("d2d4"), 1, 0}, {MoveOf("c2c4"), 0, 6}, {MoveOf("g1f3"), 0, 0}});
        for (const auto& [move, statistics] : after)
            writer.AddPosition(Play(CPosition(), {move}).GetSetup(), statistics, {});
        book = WrittenFiles(writer).Open();
    }
    // Moves that WeighMoves leaves out are missing from the map, so comparing whole maps also
    // checks that nothing else has a weight.
    std::map<std::string, int> Weights()
    {
        std::map<std::string, int> weights;
        for (const PagedBookWeightedMove& move : book->WeighMoves(CPosition().GetSetup()))
            weights[MoveText(move.m_move)] = move.m_weight;
        return weights;
    }
    std::map<std::string, int> Draws(int count)
    {
        // Seeding anew on each call makes the counts repeatable and independent of the draws made
        // before.
        SeedBookRandom(12345);
        std::map<std::string, int> chosen;
        for (int i = 0; i < count; ++i)
            ++chosen[MoveText(book->ChooseMove(CPosition().GetSetup()))];
        return chosen;
    }
    std::unique_ptr<CPagedPositionBook> book;
};

TEST_F(PagedBookChoice, MovesWithoutGamesWeighAThousandBeforeTheFactors)
{
    Build({});
    // Table B: class 1 weighs 0.0 and "?!" 0.0, so only two moves are left.
    EXPECT_EQ(Weights(), (std::map<std::string, int>{{"e2e4", 1000}, {"g1f3", 1000}}));
    // The mode is changed on the open book; the next weighing must already use the new table.
    book->SetBookMode(kBookModeGambit);
    // Table C: class 1 still 0.0, "?!" 1.0.
    EXPECT_EQ(Weights(), (std::map<std::string, int>{{"e2e4", 1000}, {"g1f3", 1000}, {"c2c4", 1000}}));
}

TEST_F(PagedBookChoice, AMoveToAMissingPositionScoresHalfWithTheFewestGames)
{
    // Eight wins and two draws in ten games score (8 + 2 / 2) / 10 = 0.9, hence 900 of 1000. d4
    // and c4 lead to missing positions as well, but their class and symbol factors of 0.0 keep
    // them out.
    Build({{"e2e4", Statistics(8, 2, 0)}});
    // e4: 10^0.7 / 10^0.7 * 0.9; Nf3: score 0.5 with gmin = 10 games.
    EXPECT_EQ(Weights(), (std::map<std::string, int>{{"e2e4", 900}, {"g1f3", 500}}));
}

TEST_F(PagedBookChoice, ModesDrawAsTheirTablesSay)
{
    // e4 and Nf3 both score 0.7, (60 + 10) / 100 and (30 + 5) / 50, and differ only in their
    // number of games. d4 and c4 score a full 1.0, so only their class and symbol can hold them
    // back.
    Build({{"e2e4", Statistics(60, 20, 20)},
           {"g1f3", Statistics(30, 10, 10)},
           {"d2d4", Statistics(50, 0, 0)},
           {"c2c4", Statistics(50, 0, 0)}});
    book->SetBookMode(kBookModeBestMove);
    EXPECT_EQ(Draws(50), (std::map<std::string, int>{{"e2e4", 50}}));

    book->SetBookMode(kBookModeTournament);
    const auto tournament = Draws(300);
    // count on a map gives 0 or 1, so a sum of 0 means that neither move was drawn in 300 tries.
    EXPECT_EQ(tournament.count("d2d4") + tournament.count("c2c4"), 0u);
    EXPECT_GT(tournament.count("g1f3"), 0u);

    book->SetBookMode(kBookModeRandom);
    const auto uniform = Draws(4000);
    // A move never drawn would be missing from the map and escape the loop, so the size is checked
    // first. Four equal chances give 1000 each with a standard deviation of about 27, which leaves
    // 150 a wide margin.
    ASSERT_EQ(uniform.size(), 4u);
    for (const auto& [move, count] : uniform)
        EXPECT_NEAR(count, 1000, 150) << move;

    book->SetBookMode(kBookModeOff);
    EXPECT_TRUE(book->ChooseMove(CPosition().GetSetup()).IsNull());
    // Off stops the choosing only; the moves can still be listed.
    EXPECT_EQ(book->ListMoves(CPosition().GetSetup()).size(), 4u);

    // An unknown mode keeps the table it had (Off's table A).
    book->SetBookMode(7);
    EXPECT_EQ(book->GetBookMode(), 7);
    EXPECT_EQ(book->GetWeightTable().m_minimumGames, kBookWeightTableA.m_minimumGames);
    // With Off's table still in force a move is chosen again, so it is the mode, not the table,
    // that makes Off return no move.
    EXPECT_FALSE(book->ChooseMove(CPosition().GetSetup()).IsNull());
}

TEST_F(PagedBookChoice, MovesComeOrderedByTheirGamesAscending)
{
    // d4 is left out and so counts 0 games, which puts it first. The order goes by games alone:
    // the marked moves d4 and c4 are listed too, whatever they weigh.
    Build({{"e2e4", Statistics(60, 20, 20)}, {"g1f3", Statistics(3, 0, 0)}, {"c2c4", Statistics(5, 5, 0)}});
    CBookStatistics position;
    std::vector<CMoveNode> moves;
    std::vector<CBookStatistics> moveStatistics;
    ASSERT_TRUE(book->GetStatistics(CPosition().GetSetup(), position, moves, moveStatistics));
    std::vector<std::string> texts;
    std::vector<int> games;
    // GetStatistics fills two parallel lists; entry i of one belongs to entry i of the other and
    // both must be sorted together.
    for (size_t i = 0; i < moves.size(); ++i) {
        texts.push_back(MoveText(moves[i].GetMove()));
        games.push_back(moveStatistics[i].m_scoredGames);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"d2d4", "g1f3", "c2c4", "e2e4"}));
    EXPECT_EQ(games, (std::vector<int>{0, 3, 10, 100}));
    EXPECT_EQ(position.m_scoredGames, 30);
    EXPECT_EQ(MoveTexts(book->ListMoves(CPosition().GetSetup())), texts);
}

// Counts what a book built from the games must hold, by replaying them.
struct Counted {
    CBookStatistics statistics;
    // Keyed by move text. The book is compared with the keys alone; the counts are not checked.
    std::map<std::string, int> moves;
};

TEST(PagedBookBuilder, EveryPositionOfTheGamesWithItsMovesAndStatistics)
{
    const std::string pgn =
        "[WhiteElo \"2700\"]\n[BlackElo \"2500\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 1-0\n\n"
        "[Result \"1/2-1/2\"]\n\n1. e4 c5 2. Nf3 1/2-1/2\n\n"
        "[FEN \"r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R b KQkq - 0 1\"]\n[Result \"0-1\"]\n[WhiteElo \"2400\"]\n\n"
        "1... O-O-O 2. O-O Qd3 0-1\n\n"
        "[FEN \"4k3/pp6/8/8/8/8/PP6/2K5 w - - 0 1\"]\n[Result \"1-0\"]\n\n1. Kd2 Kd7 2. Ke3 1-0\n\n"
        "[FEN \"8/2K5/8/8/8/8/4k3/7R w - - 0 1\"]\n[Result \"1-0\"]\n\n1. Rh2+ Kf1 2. Kd6 1-0\n\n"
        "[FEN \"8/8/8/8/8/6K1/k7/7R w - - 0 1\"]\n[Result \"*\"]\n\n1. Kf2 Kb2 2. Rh8 *\n";
    // The 4 is the depth in plies and must match the ply == 4 at which the replay below stops.
    CPagedBookBuilder builder(PagedBookBuildOptions{4, 1});
    EXPECT_EQ(builder.AddPgnBytes(pgn), 6);

    // Keyed by the whole FEN, so positions that differ only in their move counters would be two
    // entries here. Keep that in mind when adding games, since the size is compared with what the
    // builder wrote.
    std::map<std::wstring, std::pair<CPosition, Counted>> expected;
    ReadPgnFileGameTrees(pgn, [&](PgnStreamGame&& game) {
        PgnGameParts parts;
        BuildPgnGame(game.tree, parts);
        CPosition position = parts.start;
        const GameResult result = parts.header.GetResult();
        const int elo[2] = {parts.header.m_whiteElo, parts.header.m_blackElo};
        for (int ply = 0;; ++ply) {
            // A position met again adds to its first entry: the first two games share the start
            // and the position after 1. e4, so each of these holds two games, one White win and
            // one draw.
            auto& [stored, counted] = expected.try_emplace(position.WriteFEN(), position, Counted()).first->second;
            CBookStatistics& s = counted.statistics;
            ++s.m_storedGames;
            // SetResults sets all three results at once, so the old values are passed back with
            // one of them raised. The game ending in "*" raises none and counts only as stored.
            s.SetResults(s.m_blackWins + (result == GameResult::BlackWins), s.m_draws + (result == GameResult::Draw),
                         s.m_whiteWins + (result == GameResult::WhiteWins));
            for (int side = 0; side < 2; ++side) {
                // A side without a rating must not add a game to its average; the third game rates
                // White only.
                if (elo[side] <= 0) continue;
                (side == 0 ? s.m_ratedWhiteGames : s.m_ratedBlackGames) += 1;
                (side == 0 ? s.m_whiteRatingSum : s.m_blackRatingSum) += elo[side];
            }
            // The last position is counted before the loop ends, but the move played from it is
            // not. The first game has five plies, so it gives five positions and 3. Bb5 is left
            // out.
            if (ply == 4 || ply == parts.mainLine.GetSize()) break;
            const ChessMove move = parts.mainLine[ply].GetMove();
            ++counted.moves[MoveText(move)];
            CMoveUndo undo;
            position.MakeMove(move, undo);
        }
    });
    // The games give 5 + 2 + 4 + 4 + 4 + 4 = 23 positions, the second adding only two because it
    // shares its first two with the first game.
    EXPECT_GT(expected.size(), 20u);

    TempFile folder("unused", {});
    const std::wstring path = (folder.Folder() / "games.vtg").wstring();
    EXPECT_EQ(builder.Write(path), expected.size());
    // The formats are registered before the general opener is asked for the path; the cast then
    // checks that it chose the paged book.
    RegisterFileFormats();
    const std::unique_ptr<COpeningBook> opened = OpenOpeningBook(path);
    auto* book = dynamic_cast<CPagedPositionBook*>(opened.get());
    ASSERT_NE(book, nullptr);
    for (const auto& [fen, entry] : expected) {
        const auto& [position, counted] = entry;
        CBookStatistics statistics;
        std::vector<PagedBookMove> moves;
        ASSERT_TRUE(book->LookUp(position.GetSetup(), &statistics, &moves, nullptr)) << WideToUtf8(fen);
        // Sets, because the order of the moves in the book is not what is tested here.
        std::set<std::string> found, wanted;
        for (const PagedBookMove& move : moves)
            found.insert(MoveText(move.m_node.GetMove()));
        for (const auto& [move, count] : counted.moves)
            wanted.insert(move);
        EXPECT_EQ(found, wanted) << WideToUtf8(fen);
        const CBookStatistics& s = counted.statistics;
        EXPECT_EQ(statistics.m_storedGames, s.m_storedGames) << WideToUtf8(fen);
        EXPECT_EQ(statistics.m_whiteWins, s.m_whiteWins) << WideToUtf8(fen);
        EXPECT_EQ(statistics.m_blackWins, s.m_blackWins) << WideToUtf8(fen);
        EXPECT_EQ(statistics.m_draws, s.m_draws) << WideToUtf8(fen);
        EXPECT_EQ(statistics.m_ratedWhiteGames, s.m_ratedWhiteGames) << WideToUtf8(fen);
        EXPECT_EQ(statistics.m_whiteRatingSum, s.m_whiteRatingSum) << WideToUtf8(fen);
        EXPECT_EQ(statistics.m_ratedBlackGames, s.m_ratedBlackGames) << WideToUtf8(fen);
        EXPECT_EQ(statistics.m_blackRatingSum, s.m_blackRatingSum) << WideToUtf8(fen);
    }
    // The vto and vtb siblings are found whatever their letter case.
    std::filesystem::rename(folder.Folder() / "games.vto", folder.Folder() / "games.VTO");
    std::filesystem::rename(folder.Folder() / "games.vtb", folder.Folder() / "games.Vtb");
    // The book is opened anew, since the one opened before already has its files. One move is
    // listed because both games from the start position begin with 1. e4.
    EXPECT_EQ(OpenOpeningBook(path)->ListMoves(CPosition().GetSetup()).size(), 1u);
}

} // namespace
