#include "engineplay/AnalysisLines.h"

#include "engineplay/tests/EngineReportRecorder.h"

#include <gtest/gtest.h>

using namespace talvorn;
using namespace talvorn::enginetest;

namespace {

class CountingListener : public IAnalysisLinesListener {
public:
    void OnLinesChanged(CAnalysisLines&) override { ++calls; }
    int calls = 0;
};

struct Merge {
    int index;
    const char* move;
    int depth;
    bool kept;
    const char* slots; // first moves of the slots afterwards, "-" for an empty one
    int calls;         // listener calls so far
};

std::unique_ptr<CEngineLine> Line(const CPosition& position, int index, const char* move, int depth)
{
    auto line = std::make_unique<CEngineLine>();
    CMoveNode node(Move(move));
    node.CompleteMoveInfo(position);
    line->m_moves.push_back(node);
    line->m_index = index;
    line->m_depth = depth;
    line->m_positionKey = position.GetHashKey();
    line->m_moveNumber = position.GetSetup().moveNumber;
    return line;
}

std::string Slots(const CAnalysisLines& lines)
{
    std::string text;
    for (int i = 0; i < lines.GetSlotCount(); ++i) {
        const CEngineLine* line = lines.GetLine(i);
        text += (text.empty() ? "" : " ") + (line ? Text(line->m_moves.front().GetMove()) : std::string("-"));
        if (line != nullptr) {
            EXPECT_EQ(line->m_index, i + 1);
        }
    }
    return text;
}

// `searched`: the moves the search is kept to (0: all of them).
void RunMerges(const CPosition& position, int wanted, const std::vector<Merge>& merges, int searched = 0)
{
    CAnalysisLines lines;
    CountingListener listener;
    lines.AddListener(&listener);
    lines.SetPosition(position, wanted);
    if (searched > 0) lines.LimitMoveCount(searched);
    for (const Merge& m : merges) {
        SCOPED_TRACE(std::string(m.move) + " at " + std::to_string(m.index));
        EXPECT_EQ(lines.MergeLine(Line(position, m.index, m.move, m.depth)), m.kept);
        EXPECT_EQ(Slots(lines), m.slots);
        EXPECT_EQ(listener.calls, m.calls);
    }
}

TEST(AnalysisLinesTest, MergeRules)
{
    RunMerges(StartPosition(), 3,
              {
                  {2, "d2d4", 10, false, "- - -", 0}, // nothing before it yet
                  {1, "e2e4", 10, true, "e2e4 - -", 0},
                  {2, "d2d4", 10, true, "e2e4 d2d4 -", 0},
                  {3, "g1f3", 10, true, "e2e4 d2d4 g1f3", 1},  // complete: listeners hear of it
                  {4, "c2c4", 10, false, "e2e4 d2d4 g1f3", 1}, // past the lines wanted
                  {1, "d2d4", 11, true, "d2d4 e2e4 g1f3", 2},  // new best: its older report goes
                  {2, "e2e4", 11, true, "d2d4 e2e4 g1f3", 3},
                  {1, "c2c4", 9, true, "c2c4 - -", 3},   // shallower best: deeper lines go
                  {1, "e7e5", 12, false, "c2c4 - -", 3}, // the other side's move
              });
    // Three lines wanted, two legal moves: two lines make the set complete.
    RunMerges(CPosition(std::wstring_view(L"7k/R7/8/1p6/8/8/8/K7 b - - 0 1")), 3,
              {
                  {1, "h8g8", 5, true, "h8g8 - -", 0},
                  {2, "b5b4", 5, true, "h8g8 b5b4 -", 1},
                  {3, "h8g8", 5, false, "h8g8 b5b4 -", 1},
              });
    // Three lines wanted, the search kept to one chosen move: its line alone
    // is the set, and no line of a move not chosen stays beside it.
    RunMerges(StartPosition(), 3,
              {
                  {1, "e2e4", 5, true, "e2e4 - -", 1},
                  {2, "d2d4", 5, false, "e2e4 - -", 1},
              },
              1);
}

TEST(AnalysisLinesTest, LinesOfAnotherPositionOrWithoutMovesAreRejected)
{
    CAnalysisLines lines;
    lines.SetPosition(StartPosition(), 1);
    auto other = Line(StartPosition(), 1, "e2e4", 5);
    other->m_positionKey ^= 1;
    EXPECT_FALSE(lines.MergeLine(std::move(other)));
    auto empty = Line(StartPosition(), 1, "e2e4", 5);
    empty->m_moves.clear();
    EXPECT_FALSE(lines.MergeLine(std::move(empty)));
    EXPECT_FALSE(lines.MergeLine(nullptr));
    EXPECT_TRUE(lines.MergeLine(Line(StartPosition(), 1, "e2e4", 5)));
    lines.DeleteLines();
    EXPECT_EQ(lines.GetLine(0), nullptr);
}

} // namespace
