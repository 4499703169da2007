// The engine's opening book: lookup in hostile and builder-made files, the
// 60-entry window, the choice styles, the check byte, skipped moves, the
// end-of-book marker, and book moves played through the go entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/OpeningBook.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/bookwriter/BookWriter.h"
#include "engines/quendra/tests/BoardTestSupport.h"
#include "engines/quendra/tests/EngineFilesTestSupport.h"

using namespace quendra;

namespace {

constexpr uint32_t kStyle128 = 128, kStyle96 = 96, kStyle64 = 64, kStyle32 = 32;

class OpeningBookTest : public quendra_test::EngineFilesTest {
protected:
    std::string BookPath() const { return folder.path + "/book.qcs"; }
    void Open(const std::vector<QcsBookEntry>& entries)
    {
        ASSERT_TRUE(WriteBookFile(BookPath(), entries));
        ASSERT_EQ(OpenBookPath(BookPath().c_str()), 1);
    }
    static EngineMove Move(const char* text)
    {
        EngineMove move = ParseMoveText(text);
        EXPECT_TRUE(ValidateMove(&move)) << text;
        return move;
    }
    // An entry of the current position with the learned weight w (class w / 4).
    static QcsBookEntry Entry(const char* move, int w)
    {
        return MakeBookEntry(g_board.sideToMove, Move(move), w / 4, w);
    }
    // The book's move among the legal moves, without the check bit; 0 = none.
    static EngineMove Probe(uint32_t style)
    {
        std::vector<EngineMove> moves = LegalMovesByMaking(0);
        const EngineMove move = ProbeOpeningBook(g_board.sideToMove, style | kSearchOptionBookPresent, moves.data(),
                                                 static_cast<int>(moves.size()));
        return static_cast<EngineMove>(move & ~kMoveGivesCheckBit);
    }
    // Probes `times` times and says whether `move` was ever chosen, and
    // whether anything else was.
    static std::pair<bool, bool> Chosen(uint32_t style, EngineMove move, int times = 200)
    {
        bool found = false, other = false;
        for (int i = 0; i < times; ++i) {
            ResetBookEnd();
            const EngineMove got = Probe(style);
            found |= got == move;
            other |= got != 0 && got != move;
        }
        return {found, other};
    }
};

TEST_F(OpeningBookTest, EmptyNegativeAndOversizedCounts)
{
    NewGameRecord();
    const QcsBookEntry e4 = Entry("e2e4", 28);
    struct Case {
        const char* name;
        int32_t count;
        int entries;
        int32_t expectedCount;
        bool finds;
    } cases[] = {
        {"N = 0", 0, 0, 0, false},
        {"N = 0 with bytes after it", 0, 3, 0, false},
        {"negative N", -5, 3, 0, false},
        {"N = INT32_MIN", INT32_MIN, 3, 0, false},
        {"oversized N", 1000000, 3, 3, true},
        {"N = INT32_MAX", INT32_MAX, 3, 3, true},
        {"N one short", 2, 3, 2, false},
    };
    for (const Case& c : cases) {
        // The position's entry comes last, so a count one short leaves it out.
        ASSERT_GT(e4.key, 8u);
        std::vector<QcsBookEntry> entries;
        for (int i = 0; i + 1 < c.entries; ++i)
            entries.push_back({static_cast<uint32_t>(i), 0, 0});
        if (c.entries > 0) entries.push_back(e4);
        ASSERT_TRUE(WriteRawBookFile(BookPath(), c.count, entries)) << c.name;
        ASSERT_EQ(OpenBookPath(BookPath().c_str()), 1) << c.name;
        EXPECT_TRUE(g_engine.searchOptions & kSearchOptionBookPresent) << c.name;
        EXPECT_EQ(BookEntryCount(), c.expectedCount) << c.name;
        int32_t index = -1;
        EXPECT_EQ(FindBookPosition(e4.key, &index, nullptr), c.finds ? 1 : 0) << c.name;
        EXPECT_EQ(Probe(kStyle128) == Move("e2e4"), c.finds) << c.name;
    }
}

TEST_F(OpeningBookTest, MissingShortOrSpecialFilesDisableTheBook)
{
    const std::string shortFile = folder.path + "/short.qcs";
    ASSERT_TRUE(WriteRawBookFile(shortFile, 0, {}));
    std::filesystem::resize_file(shortFile, 3);
    for (const std::string& path : {folder.path + "/missing.qcs", shortFile, folder.path, std::string("/dev/zero")}) {
        EXPECT_EQ(OpenBookPath(path.c_str()), 0) << path;
        EXPECT_FALSE(g_engine.searchOptions & kSearchOptionBookPresent) << path;
        EXPECT_EQ(BookEntryCount(), 0) << path;
        EXPECT_EQ(Probe(kStyle128), 0) << path;
    }
}

TEST_F(OpeningBookTest, FindsEveryKeyAndTheInsertionPointOfAbsentOnes)
{
    std::vector<QcsBookEntry> entries;
    for (uint32_t k = 0; k < 1000; ++k)
        for (uint32_t copy = 0; copy < 1 + k % 3; ++copy)
            entries.push_back({k * 4 + 2 + (k > 500 ? 0x80000000u : 0), static_cast<uint16_t>(copy), 0});
    Open(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && entries[i - 1].key == entries[i].key) continue;
        int32_t index = -1;
        const QcsBookEntry* entry = nullptr;
        ASSERT_EQ(FindBookPosition(entries[i].key, &index, &entry), 1) << i;
        EXPECT_EQ(index, static_cast<int32_t>(i));
        EXPECT_EQ(entry->key, entries[i].key);
        EXPECT_EQ(entry->move, 0) << "the first entry of the key";
        EXPECT_EQ(FindBookPosition(entries[i].key + 1, &index, nullptr), 0);
        EXPECT_EQ(FindBookPosition(entries[i].key - 1, &index, nullptr), 0);
    }
    EXPECT_EQ(FindBookPosition(0xFFFFFFFFu, nullptr, nullptr), 0);
    EXPECT_EQ(FindBookPosition(0, nullptr, nullptr), 0);
}

TEST_F(OpeningBookTest, OnlyTheSixtyEntryWindowCounts)
{
    // 70 entries of the start position's key; the first probe hits index 35
    // and the window holds indices 5 to 64. Every entry names an impossible
    // move except the one at `legalAt`.
    struct Case {
        int legalAt;
        bool chosen;
    } cases[] = {{0, false}, {4, false}, {5, true}, {35, true}, {64, true}, {65, false}, {69, false}};
    for (const Case& c : cases) {
        NewGameRecord();
        const QcsBookEntry e4 = Entry("e2e4", 28);
        std::vector<QcsBookEntry> entries(70, QcsBookEntry{e4.key, MakeEngineMove(0, 63, 0) | 7 << 12, e4.check});
        entries[c.legalAt] = e4;
        Open(entries);
        EXPECT_EQ(Probe(kStyle128) == Move("e2e4"), c.chosen) << c.legalAt;
    }
}

TEST_F(OpeningBookTest, StylesPickOnlyTheirWeightClasses)
{
    struct Case {
        uint32_t style;
        int weight;
        bool chosen;
    } cases[] = {
        {0, 31, false},        {kStyle96, 4, false}, {kStyle96, 7, false}, {kStyle96, 8, true}, {kStyle128, 11, false},
        {kStyle128, 12, true}, {kStyle64, 3, false}, {kStyle64, 4, true},  {kStyle32, 0, true}, {224, 1, true},
    };
    for (const Case& c : cases) {
        NewGameRecord();
        Open({Entry("d2d4", c.weight)});
        const auto [found, other] = Chosen(c.style, Move("d2d4"), 50);
        EXPECT_EQ(found, c.chosen) << "style " << c.style << " weight " << c.weight;
        EXPECT_FALSE(other);
    }
}

TEST_F(OpeningBookTest, Style128FavoursHeavierEntriesAndHonoursTheReductionBits)
{
    NewGameRecord();
    // Class 7 against class 3: 2^7 against 2^3 before the random factor, so
    // the lighter move wins only when the draws favour it sixteen-fold.
    Open({Entry("e2e4", 28), Entry("a2a3", 12)});
    int heavy = 0;
    for (int i = 0; i < 300; ++i) {
        ResetBookEnd();
        heavy += Probe(kStyle128) == Move("e2e4");
    }
    EXPECT_GT(heavy, 270);
    // The same heavy entry shifted right by 6 bits (2^7 / 64 = 2) now loses
    // to class 3 (2^3) mostly; doubled and shifted by 4 it wins again.
    NewGameRecord();
    Open({MakeBookEntry(kWhite, Move("e2e4"), 7, 28, 3), Entry("a2a3", 12)});
    heavy = 0;
    for (int i = 0; i < 300; ++i) {
        ResetBookEnd();
        heavy += Probe(kStyle128) == Move("e2e4");
    }
    EXPECT_LT(heavy, 150);
    Open({MakeBookEntry(kWhite, Move("e2e4"), 7, 28, 4 | 2), Entry("a2a3", 12)});
    heavy = 0;
    for (int i = 0; i < 300; ++i) {
        ResetBookEnd();
        heavy += Probe(kStyle128) == Move("e2e4");
    }
    EXPECT_GT(heavy, 150);
}

TEST_F(OpeningBookTest, TheCheckByteTellsPositionsOfOneKeyApart)
{
    NewGameRecord();
    QcsBookEntry other = Entry("e2e4", 28);
    other.check ^= 0x0100;
    Open({other});
    EXPECT_EQ(Probe(kStyle128), 0);
    Open({other, Entry("d2d4", 28)});
    EXPECT_EQ(Probe(kStyle128), Move("d2d4"));
    // The key of the same board with the other side to move differs in bit 0.
    EXPECT_EQ(BookKeyOfPosition(kWhite) ^ BookKeyOfPosition(kBlack), 1u);
}

TEST_F(OpeningBookTest, IllegalAndRepeatingBookMovesAreSkipped)
{
    // The knight on c3 is pinned: its moves are in the generated list but
    // leave the king in check.
    quendra::SetUpFen("4k3/8/8/b7/8/2N5/8/4K3 w - - 0 1");
    {
        std::vector<QcsBookEntry> entries = {Entry("c3d5", 31)};
        Open(entries);
        const int count = GenerateAllMoves(0, 0);
        std::vector<EngineMove> pseudo = ListAt(0, count);
        EXPECT_EQ(ProbeOpeningBook(kWhite, kStyle128 | kSearchOptionBookPresent, pseudo.data(), count), 0);
    }
    // After Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1, Black's Ng8 repeats the start.
    NewGameRecord();
    ApplyMoveList("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1");
    Open({Entry("f6g8", 31)});
    EXPECT_EQ(Probe(kStyle128), 0);
    Open({Entry("f6g8", 31), Entry("e7e6", 12)});
    EXPECT_EQ(Probe(kStyle128), Move("e7e6"));
}

TEST_F(OpeningBookTest, CheckingBookMovesCarryTheCheckBit)
{
    quendra::SetUpFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Open({Entry("a1a8", 31)});
    std::vector<EngineMove> moves = LegalMovesByMaking(0);
    const EngineMove move =
        ProbeOpeningBook(kWhite, kStyle128 | kSearchOptionBookPresent, moves.data(), static_cast<int>(moves.size()));
    EXPECT_EQ(move, Move("a1a8") | kMoveGivesCheckBit);
}

TEST_F(OpeningBookTest, NoAnswerMoreThanEightPliesAfterTheLastHit)
{
    const char* line[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "c2c3", "g8f6", "d2d4", "e5d4"};
    // Entries for the start position and for the positions 8 and 9 plies on.
    NewGameRecord();
    std::vector<QcsBookEntry> entries = {Entry("e2e4", 28)};
    for (int ply = 0; ply < 10; ++ply) {
        if (ply == 8) entries.push_back(Entry("d2d4", 28));
        if (ply == 9) entries.push_back(Entry("e5d4", 28));
        ApplyMoveList(line[ply]);
    }
    Open(entries);
    for (int plies : {8, 9}) {
        NewGameRecord();
        EXPECT_EQ(Probe(kStyle128), Move("e2e4"));
        EXPECT_EQ(BookEndPly(), 1);
        for (int ply = 0; ply < plies; ++ply)
            ApplyMoveList(line[ply]);
        EXPECT_EQ(Probe(kStyle128) != 0, plies == 8) << plies;
    }
    // Without an earlier hit the marker is unset and the book answers.
    NewGameRecord();
    for (int ply = 0; ply < 9; ++ply)
        ApplyMoveList(line[ply]);
    EXPECT_EQ(BookEndPly(), kNoBookEnd);
    EXPECT_EQ(Probe(kStyle128), Move("e5d4"));
}

TEST_F(OpeningBookTest, BuilderBookPlayedThroughGoAtDepthZero)
{
    BookBuilder builder(30);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(builder.AddGame({"e2e4", "c7c5", "g1f3"}, 1.0), 3);
    int positions = 0;
    const std::vector<QcsBookEntry> entries = builder.Entries(2, &positions);
    EXPECT_EQ(positions, 3);
    ASSERT_EQ(entries.size(), 3u);
    for (const QcsBookEntry& e : entries)
        EXPECT_EQ(e.move >> 12, 2) << "four games: class 2";
    std::filesystem::create_directories(Engines());
    ASSERT_TRUE(WriteBookFile(Engines() + kBookFileName, entries));
    ASSERT_EQ(OpenBookFile(kBookFileName), 1);
    g_engine.searchOptions = (g_engine.searchOptions & ~kSearchOptionBookStyleMask) | kStyle32;

    SetStartPosition("");
    EngineGoParams params{};
    params.depth = 5;
    host.ClearReports();
    EXPECT_EQ(GoSearch(&params), kStopBookMove | kResultMovePlayed);
    const auto best = host.Reports("best");
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0].text.substr(0, 4), "e2e4");
    const auto depths = host.Reports("depth");
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(depths.back().depth, 0);
    for (const auto& pv : host.Reports("pv"))
        EXPECT_EQ(pv.depth, 0);
    EXPECT_EQ(g_board.gameRecord[2].resultFlags & kResultBookMove, kResultBookMove);

    // Re-sending the game restores the marker from the recorded book move.
    SetStartPosition("e2e4");
    EXPECT_EQ(BookEndPly(), 2);
    SetStartPosition("e2e4 c7c5");
    host.ClearReports();
    EXPECT_EQ(GoSearch(&params), kStopBookMove | kResultMovePlayed);
    EXPECT_EQ(host.Reports("best")[0].text.substr(0, 4), "g1f3");
    // Out of book the search runs as usual and marks where the book was
    // left; re-sending the game restores the marker there.
    SetStartPosition("d2d4");
    EXPECT_EQ(GoSearch(&params) & 0x1F, 0);
    EXPECT_EQ(BookEndPly(), 0);
    SetStartPosition("d2d4 g8f6");
    EXPECT_EQ(BookEndPly(), 0);
    SetStartPosition("e2e4 g8f6");
    EXPECT_EQ(BookEndPly(), kNoBookEnd);
}

// "OwnBook" off: the book's position is searched; on again: the book answers.
// Given before the engine is ready, it takes effect there.
TEST_F(OpeningBookTest, OwnBookSwitchesTheBook)
{
    BookBuilder builder(30);
    for (int i = 0; i < 16; ++i)
        builder.AddGame({"e2e4", "c7c5"}, 1.0);
    int positions = 0;
    std::filesystem::create_directories(Engines());
    ASSERT_TRUE(WriteBookFile(Engines() + kBookFileName, builder.Entries(2, &positions)));
    ASSERT_EQ(OpenBookFile(kBookFileName), 1);
    EngineGoParams params{};
    params.depth = 3;
    const auto go = [&] {
        SetStartPosition("");
        host.ClearReports();
        return GoSearch(&params) & 0x1F;
    };
    EXPECT_EQ(go(), kStopBookMove);
    EXPECT_EQ(SetEngineOption(u"OwnBook", u"false"), 1);
    EXPECT_NE(go(), kStopBookMove);
    for (const auto& pv : host.Reports("pv"))
        EXPECT_GE(pv.depth, 1);
    EXPECT_EQ(SetEngineOption(u"OwnBook", u"true"), 1);
    EXPECT_EQ(go(), kStopBookMove);

    QuitEngineNow();
    EXPECT_EQ(SetEngineOption(u"OwnBook", u"false"), 1);
    SetHostCallbacks(&host.callbacks);
    ASSERT_EQ(EngineIsReady(), 1);
    EXPECT_NE(go(), kStopBookMove);
}

} // namespace
