// 12.1's opening book: its own file in the engine folder, its choice by
// style, and the book move reported alone at depth 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/OpeningBook.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/bookwriter/BookWriter.h"
#include "engines/quendra/tests/BoardTestSupport.h"
#include "engines/quendra/tests/EngineFilesTestSupport.h"

using namespace quendra;

namespace {

class Variant121BookTest : public quendra_test::EngineFilesTest {
protected:
    static EngineMove Move(const char* text)
    {
        EngineMove move = ParseMoveText(text);
        EXPECT_TRUE(ValidateMove(&move)) << text;
        return move;
    }
    static QcsBookEntry Entry(const char* move, int w)
    {
        return MakeBookEntry(g_board.sideToMove, Move(move), w / 4, w);
    }
    void Open(const std::vector<QcsBookEntry>& entries)
    {
        std::filesystem::create_directories(Engines());
        ASSERT_TRUE(WriteBookFile(Engines() + kBookFileName, entries));
        ASSERT_EQ(OpenBookFile(kBookFileName), 1);
    }
    // Which of the moves the style ever chooses in 300 probes.
    static std::set<EngineMove> Chosen(uint32_t style)
    {
        std::set<EngineMove> chosen;
        for (int i = 0; i < 300; ++i) {
            ResetBookEnd();
            std::vector<EngineMove> moves = LegalMovesByMaking(0);
            const EngineMove move = ProbeOpeningBook(g_board.sideToMove, style | kSearchOptionBookPresent, moves.data(),
                                                     static_cast<int>(moves.size()));
            chosen.insert(static_cast<EngineMove>(move & ~kMoveGivesCheckBit));
        }
        return chosen;
    }
};

TEST_F(Variant121BookTest, StylesLeaveOutTheLowerClasses)
{
    EXPECT_STREQ(kBookFileName, "Q1206SPBook.qcs");
    SetStartPosition("");
    const EngineMove e4 = Move("e2e4"), d4 = Move("d2d4"), c4 = Move("c2c4");
    // Weight 7 (class 1) under style 0x40: never.
    Open({Entry("e2e4", 7), Entry("d2d4", 9)});
    EXPECT_EQ(Chosen(0x40), (std::set<EngineMove>{d4}));
    // Style 0xC0: weights 12 and 31 (classes 3 and 7) can both come, 8 (class 2) never.
    Open({Entry("e2e4", 12), Entry("d2d4", 31), Entry("c2c4", 8)});
    const std::set<EngineMove> chosen = Chosen(0xC0);
    EXPECT_TRUE(chosen.count(e4));
    EXPECT_TRUE(chosen.count(d4));
    EXPECT_FALSE(chosen.count(c4));
    // Nothing of class 0 under style 0x20.
    Open({Entry("e2e4", 3)});
    EXPECT_EQ(Chosen(0x20), (std::set<EngineMove>{0}));
    // A closed book answers nothing.
    Open({Entry("e2e4", 31)});
    CloseEngineFiles();
    EXPECT_EQ(Chosen(0xC0), (std::set<EngineMove>{0}));
}

TEST_F(Variant121BookTest, BookMoveReportedAloneAtDepthZero)
{
    BookBuilder builder(10);
    for (int i = 0; i < 16; ++i)
        builder.AddGame({"e2e4", "c7c5"}, 1.0);
    int positions = 0;
    // The engine folder's book is used whatever the current folder is.
    std::filesystem::create_directories(Engines());
    ASSERT_TRUE(WriteBookFile(Engines() + kBookFileName, builder.Entries(2, &positions)));
    quendra::QuitEngineNow();
    quendra::SetHostCallbacks(&host.callbacks);
    ASSERT_EQ(quendra::EngineIsReady(), 1);

    SetStartPosition("");
    EngineGoParams params{};
    params.whiteTime = params.blackTime = 60000;
    g_engine.multiPv = 3; // the other root moves are not reported beside it
    host.ClearReports();
    EXPECT_EQ(GoSearch(&params), kStopBookMove | kResultMovePlayed);
    ASSERT_EQ(host.Reports("best").size(), 1u);
    EXPECT_EQ(host.Reports("best")[0].text.substr(0, 4), "e2e4");
    const auto pvs = host.Reports("pv");
    ASSERT_EQ(pvs.size(), 1u);
    EXPECT_EQ(pvs[0].depth, 0);
    EXPECT_EQ(host.Reports("depth").back().depth, 0);
    EXPECT_EQ(g_board.gameRecord[g_board.plyCount + 1].notationWord >> 10, 0);
}

} // namespace
