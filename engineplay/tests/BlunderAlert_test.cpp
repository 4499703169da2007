/*
 * Checks when CBlunderAlert speaks up, using a scripted host whose clock and search state are
 * plain fields, so no engine runs and no real time passes. A test feeds lines in through OnPV and
 * ends a search with OnBestMove, and whatever reaches the sink is the result. A score must be
 * armed first, by a finished search or by Arm, before a later line can be judged against it. The
 * material count used as a first measure is tested apart from that, as a static function.
 */
#include "engineplay/BlunderAlert.h"

#include "engineplay/tests/EngineReportRecorder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talvorn;
using namespace talvorn::enginetest;

namespace {

// The alert keeps asking the host while it runs, so a test steers it by changing these fields
// between calls. Each test creates the host before the alert, so the host is destroyed after it.
class FakeHost : public IBlunderAlertHost {
public:
    bool IsAlertQuiet() const override { return quiet; }
    bool IsThinking() const override { return thinking; }
    uint32_t GetMilliseconds() const override { return now; }
    uint32_t GetSearchStart() const override { return start; }
    bool quiet = false;
    bool thinking = true;
    uint32_t now = 0;
    uint32_t start = 0;
};

TEST(BlunderAlertTest, RaisesOnARiseAboveTheMarginAfterALongEnoughSearch)
{
    struct Case {
        const char* name;
        // Search times are in milliseconds and become the gap between the host's start and its
        // clock.
        uint32_t previousSearchTime; // of the search that arms
        int previousScore;
        int score;
        int index;
        bool quiet;
        bool thinking;
        uint32_t searchTime; // of the current search when the line arrives
        bool raised;
    };
    // The rows sit on both sides of each limit. 121 - 20 = 101 raises and 120 - 20 = 100 does not;
    // 1000 ms is long enough and 999 is not, for the arming search and the judged one alike; from
    // -900, a score of -499 raises while -500 stays silent although it rose by 400.
    const Case cases[] = {
        {"rise of 101", 1000, 20, 121, 1, false, true, 1000, true},
        {"rise of exactly 100", 1000, 20, 120, 1, false, true, 1000, false},
        {"short previous search does not arm", 999, 20, 500, 1, false, true, 1000, false},
        {"short current search", 1000, 20, 500, 1, false, true, 999, false},
        {"score -500", 1000, -900, -500, 1, false, true, 1000, false},
        {"score -499", 1000, -900, -499, 1, false, true, 1000, true},
        {"second line", 1000, 20, 500, 2, false, true, 1000, false},
        {"pondering", 1000, 20, 500, 1, false, false, 1000, false},
        {"analysis, hint or threat", 1000, 20, 500, 1, true, true, 1000, false},
        {"index 0 counts as the first line", 1000, 20, 500, 0, false, true, 1000, true},
    };
    const ChessMove refutation = Move("d8h4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        CBlunderAlert alert(host);
        std::vector<ChessMove> raised;
        alert.SetSink([&](ChessMove move) { raised.push_back(move); });
        // The previous search ends with its score.
        host.now = 5000;
        host.start = host.now - c.previousSearchTime;
        alert.OnPV(CPosition(), 10, 1, c.previousScore, 1, &refutation);
        // The first search must be closed by its best move before the second one starts. Quiet and
        // thinking still have their defaults here, so those two columns affect the second search
        // only.
        alert.OnBestMove(refutation, ChessMove());
        // The next search reports its first line.
        host.quiet = c.quiet;
        host.thinking = c.thinking;
        host.start = 9000;
        host.now = host.start + c.searchTime;
        alert.OnPV(CPosition(), 10, c.index, c.score, 1, &refutation);
        ASSERT_EQ(raised.size(), c.raised ? 1u : 0u);
        if (c.raised) {
            EXPECT_EQ(raised[0], refutation);
            // One alert per armed search.
            alert.OnPV(CPosition(), 11, 1, c.score + 300, 1, &refutation);
            // For the first row this line scores 421 against the armed 20, well past the margin,
            // so a count still at one shows that the first alert used up the armed score.
            EXPECT_EQ(raised.size(), 1u);
        }
    }
}

// The engine's only reply is searched briefly: the user's move is judged when
// that search ends, and the next move against its score.
TEST(BlunderAlertTest, AForcedReplyIsJudgedAtTheEndOfItsShortSearch)
{
    const ChessMove forced = Move("e8f7");
    // Against the armed 0, a score of 900 clears the margin of 100 and 80 does not.
    for (const int score : {900, 80}) {
        SCOPED_TRACE(score);
        FakeHost host;
        CBlunderAlert alert(host);
        std::vector<ChessMove> raised;
        alert.SetSink([&](ChessMove move) { raised.push_back(move); });
        alert.Arm(0);
        alert.ExpectForcedReply();
        host.start = 9000;
        // 200 ms would be too short for an ordinary search to be judged.
        host.now = 9200;
        alert.OnPV(CPosition(), 3, 1, score, 1, &forced);
        EXPECT_TRUE(raised.empty()) << "not judged before the search ends";
        alert.OnBestMove(forced, ChessMove());
        EXPECT_EQ(raised, score == 900 ? std::vector<ChessMove>{forced} : std::vector<ChessMove>{});
        EXPECT_TRUE(alert.IsArmed()) << "the next move is judged against the forced reply's score";

        // The following search is an ordinary one again: a short one judges nothing.
        host.start = 20000;
        host.now = 20300;
        // The rise is 500 in both rounds, 900 to 1400 or 80 to 580, so only the 300 ms search time
        // keeps the alert silent.
        alert.OnPV(CPosition(), 3, 1, score + 500, 1, &forced);
        alert.OnBestMove(forced, ChessMove());
        EXPECT_EQ(raised.size(), score == 900 ? 1u : 0u);
    }
}

TEST(BlunderAlertTest, ArmedByTheKernelAndSilentWhenDisabled)
{
    FakeHost host;
    host.now = 2000;
    CBlunderAlert alert(host);
    int raised = 0;
    alert.SetSink([&](ChessMove) { ++raised; });
    alert.Arm(0);
    // The clock stands at 2000 with the search start at 0, so the time is long enough, and a line
    // without moves still raises the alert.
    alert.OnPV(CPosition(), 5, 1, 150, 0, nullptr);
    EXPECT_EQ(raised, 1);
    alert.Arm(0);
    // Disabling comes after arming on purpose: an armed score must not get through once the alert
    // is off.
    alert.Enable(false);
    alert.OnPV(CPosition(), 5, 1, 150, 0, nullptr);
    EXPECT_EQ(raised, 1);
}

// A set-up position is watched from its first move: the measure the engine's
// first reply is judged against is the material, from the engine's side.
TEST(BlunderAlertTest, MaterialScoreMeasuresAPositionNoSearchHasScored)
{
    struct Case {
        const wchar_t* fen;
        int side;
        int score;
    };
    // Side 0 is White and side 1 Black, and the score is seen from that side. In the fourth row
    // rook and pawn (500 + 100) balance bishop and knight (300 + 300); without the knight Black is
    // 600 - 300 = 300 ahead.
    const Case cases[] = {
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 0},
        {L"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 1, -900},
        {L"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, 900},
        {L"r3k3/1p6/8/8/8/8/8/2B1KN2 b - - 0 1", 0, 0},
        {L"r3k3/1p6/8/8/8/8/8/2B1K3 b - - 0 1", 1, 300},
    };
    for (const Case& c : cases) {
        CPosition position;
        ASSERT_TRUE(position.ReadFEN(c.fen));
        EXPECT_EQ(CBlunderAlert::MaterialScore(position, c.side), c.score) << c.fen << " side " << c.side;
    }
}

} // namespace
