/*
 * Turns search moves, scores and counters into host records and passes them to g_reportSink with a
 * report code. g_records points to the records to fill, and a null entry means that report is not
 * sent; UseOwnReportRecords points them at the ones kept here. Records are overwritten by the next
 * report of their kind, so a sink must take what it needs during the call. Multi-line reports
 * first go through the ranked list in g_search.lines, from which the shown lines are copied.
 */
#include "engines/skarrow/Board.h"
#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/MoveGeneration.h"
#include "engines/skarrow/Search.h"
#include "engines/skarrow/TranspositionTable.h"

#include <algorithm>
#include <cstring>

namespace skarrow {

ReportSink g_reportSink = nullptr;
ReportRecords g_records{};

namespace {

EngPvRecord g_ownPv;
EngCurrentMoveRecord g_ownCurrentMove;
EngDepthRecord g_ownDepth;
EngNodesRecord g_ownNodes;

bool Aborted() { return g_abortSearch.load(std::memory_order_relaxed); }

// Adding 500 rounds to the nearest second: 1499 ms gives 1, 1500 ms gives 2.
uint32_t SecondsSinceThink() { return static_cast<uint32_t>((NowMilliseconds() - g_search.thinkStartMs + 500) / 1000); }

void FillCommon(EngPvRecord& record, uint64_t nodes)
{
    record.depth = static_cast<uint16_t>(g_search.depthReport);
    record.selectiveDepth = static_cast<uint16_t>(g_selectiveDepth);
    record.nodesLow = static_cast<uint32_t>(nodes);
    record.nodesHigh = static_cast<uint32_t>(nodes >> 32);
    record.zero2 = 0;
    record.seconds = SecondsSinceThink();
}

} // namespace

// Just the sizes need setting, since the records have static storage and start zeroed.
void UseOwnReportRecords()
{
    g_ownPv.header.size = sizeof(EngPvRecord);
    g_ownCurrentMove.header.size = sizeof(EngCurrentMoveRecord);
    g_ownDepth.header.size = sizeof(EngDepthRecord);
    g_ownNodes.header.size = sizeof(EngNodesRecord);
    g_records = ReportRecords{&g_ownPv, &g_ownCurrentMove, &g_ownDepth, &g_ownNodes};
}

EngMove ToEngMove(SearchMove move)
{
    // Indexed by the engine's promotion piece, which must be below 7. The two numberings differ: 2
    // becomes 3 and 5 becomes 2, while 0, 1 and 6 mean no promotion.
    static constexpr uint8_t kHostPromotion[7] = {0, 0, 3, 4, 5, 2, 0};
    EngMove result{};
    result.from = static_cast<uint8_t>(FileOf(MoveFrom(move)) * 8 + RankOf(MoveFrom(move)));
    result.to = static_cast<uint8_t>(FileOf(MoveTo(move)) * 8 + RankOf(MoveTo(move)));
    result.promotion = kHostPromotion[MovePromotion(move)];
    return result;
}

// Scores of 32000 and beyond either way are mates, reported in moves; smaller ones fit the int16_t
// fields. The root moves at ply 1, so mating at once is seen at ply 2 as kMateValue - 2 and gives
// 2 / 2 = 1. Being mated at ply 3 scores 3 - kMateValue and gives -(3 / 2) = -1. Values outside
// the mate range, such as an open window bound, become 0.
void ConvertScore(int score, int& reported, int& kind)
{
    if (score >= 32000 || score <= -32000) {
        kind = 2;
        if (score > kMateValue || score < -kMateValue)
            reported = 0;
        else
            reported = score > 0 ? (kMateValue - score) / 2 : -((score + kMateValue) / 2);
        return;
    }
    kind = 1;
    reported = score == g_search.contempt ? 0 : score;
}

void ReportPrincipalVariation(const SearchMove* moves, int count, int score, uint64_t nodes)
{
    EngPvRecord* record = g_records.pv;
    if (!record) return;
    // Marks the PV, score, depth, selective depth, time and node fields as present: 0x1 + 0x10 +
    // 0x1000 + 0x2000 + 0x10000 + 0x100000.
    record->presence = 0x113011;
    record->lineCount = 0;
    record->singleCount = 0;
    record->zero = 0;
    // The record has room for 32 moves; a negative count becomes an empty line.
    count = std::clamp(count, 0, 32);
    record->pvCount = static_cast<uint16_t>(count);
    for (int i = 0; i < count; ++i)
        record->pv[i] = ToEngMove(moves[i]);
    int reported = 0, kind = 1;
    ConvertScore(score, reported, kind);
    record->score = static_cast<int16_t>(reported);
    record->scoreKind = static_cast<uint16_t>(kind);
    FillCommon(*record, nodes);
    if (g_reportSink) g_reportSink(kReportPv, record);
}

void ReportCurrentMove(SearchMove move, int number, int count)
{
    // Nothing is sent until depthReport reaches 6, which spares the sink a burst of messages from
    // the short first iterations.
    if (Aborted() || g_search.depthReport <= 5 || !g_records.currentMove) return;
    g_records.currentMove->move = ToEngMove(move);
    g_records.currentMove->moveNumber = static_cast<uint16_t>(number);
    g_records.currentMove->rootMoveCount = static_cast<uint16_t>(count);
    if (g_reportSink) g_reportSink(kReportCurrentMove, g_records.currentMove);
}

void ReportNodes(uint64_t nodes)
{
    if (Aborted() || g_search.depthReport <= 5 || !g_records.nodes) return;
    g_records.nodes->nodesLow = static_cast<uint32_t>(nodes);
    g_records.nodes->nodesHigh = static_cast<uint32_t>(nodes >> 32);
    g_records.nodes->zero = 0;
    if (g_reportSink) g_reportSink(kReportNodes, g_records.nodes);
}

namespace {

// The line of the ply-1 path, extended from the table when it ended on a hash hit.
int BuildMultiPvPath(SearchBlock& block, int side, bool failedHigh, SearchMove* out)
{
    if (failedHigh) {
        out[0] = block.currentMove[1];
        return 1;
    }
    // Works on a copy, because the table moves extend the path.
    PvPath path = block.pvPath[1];
    if (path.lastPly < 1) return 0;
    // The root move is played: walk from ply 2 on, then take everything back.
    int played = 0;
    int mover = side ^ 1;
    for (int ply = 2; ply <= path.lastPly && ply < kMaxPly; ++ply) {
        PlayMove(block, ply, path.path[ply], mover);
        ++played;
        mover ^= 1;
    }
    if (path.source == 1) played += AppendTableMoves(block, path, mover, kMaxPly - 1);
    // Moves are undone in reverse, with the mover flipped back before each one. A path up to ply 4
    // plays plies 2, 3 and 4, so played is 3 and they are taken back at 4, 3 and 2. The board must
    // end as it came, with the root move still played.
    for (int i = played; i >= 1; --i) {
        mover ^= 1;
        TakeBackMove(block, i + 1, path.path[i + 1], mover);
    }
    const int count = std::min<int>(path.lastPly, 32);
    for (int i = 0; i < count; ++i)
        out[i] = path.path[i + 1];
    return count;
}

} // namespace

// Expects the root move to be on the board. An older entry for the same root move is removed
// first, then the new line is inserted by rank and the shown lines are rebuilt.
void ReportMultiPvLine(SearchBlock& block, int side, int score, int depth, uint64_t nodes, bool failedHigh)
{
    if (Aborted()) return;
    SearchState& s = g_search;
    SearchMove moves[kPlySlots];
    const int count = BuildMultiPvPath(block, side, failedHigh, moves);
    MultiPvLine line{};
    line.moveCount = std::min(count, 32);
    for (int i = 0; i < line.moveCount; ++i)
        line.moves[i] = ToEngMove(moves[i]);
    line.depth = depth;
    line.score = score;
    line.seconds = SecondsSinceThink();
    ConvertScore(score, line.reportedScore, line.scoreKind);
    line.rootMove = count > 0 ? moves[0] : 0;

    bool due = false;
    for (int i = 0; i < s.lineCount; ++i) {
        const EngMove a = s.lines[i].moves[0];
        const EngMove b = line.moves[0];
        if (s.lines[i].moveCount > 0 && line.moveCount > 0 && a.from == b.from && a.to == b.to &&
            a.promotion == b.promotion) {
            // Removing a line that was on show changes the display, so a report is due wherever
            // the new one lands.
            if (i < s.shownCount) due = true;
            std::memmove(&s.lines[i], &s.lines[i + 1], sizeof(MultiPvLine) * static_cast<size_t>(s.lineCount - i - 1));
            --s.lineCount;
            break;
        }
    }
    s.lineCount = std::min(s.lineCount, kMaxLines);
    int place = s.lineCount;
    for (int i = 0; i < s.lineCount; ++i) {
        // The new line goes before the first entry that is shallower or scores lower, so an equal
        // entry stays ahead. At one depth, a score of 20 among 40 and 10 takes index 1.
        if (s.lines[i].depth < depth || s.lines[i].score < score) {
            place = i;
            break;
        }
    }
    if (place < s.lineCount) due = true;
    const int wanted = std::min(s.linesWanted, kMaxLines);
    EngPvRecord* record = g_records.pv;
    if (place < wanted) {
        // A full list gives up its last entry, or the shift below would write past the array.
        if (s.lineCount == kMaxLines) --s.lineCount;
        std::memmove(&s.lines[place + 1], &s.lines[place],
                     sizeof(MultiPvLine) * static_cast<size_t>(s.lineCount - place));
        s.lines[place] = line;
        ++s.lineCount;
        s.shownCount = std::min(s.lineCount, wanted);
        // Shown lines: this depth or deeper first, then the shallower ones.
        int shown = 0;
        // Both limits start beyond the mate scores on the wrong side, so the first shown line
        // replaces them. They are updated even without a record to fill.
        s.lowestShown = kMateValue + 1;
        s.highestShown = -kMateValue - 1;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < s.lineCount && shown < s.shownCount; ++i) {
                const MultiPvLine& l = s.lines[i];
                // Pass 0 takes lines at least as deep as the new one, pass 1 the rest: depths 9,
                // 8, 9 after a depth 9 result are shown as 9, 9, 8.
                if ((pass == 0) != (l.depth >= depth)) continue;
                if (record) {
                    record->lineMoveCount[shown] = static_cast<uint16_t>(l.moveCount);
                    std::memcpy(record->lineMoves[shown], l.moves, sizeof(EngMove) * static_cast<size_t>(l.moveCount));
                    record->lineScore[shown] = static_cast<int16_t>(l.reportedScore);
                    record->lineKind[shown] = static_cast<uint16_t>(l.scoreKind);
                    record->lineSeconds[shown] = l.seconds;
                }
                s.lowestShown = std::min(s.lowestShown, l.score);
                s.highestShown = std::max(s.highestShown, l.score);
                ++shown;
            }
        }
        if (record) record->lineCount = static_cast<uint16_t>(shown);
        due = true;
    }
    if (!due || !record) return;
    // The bits of a plain PV report plus 0x2 for the lines and 0x20000 for their times.
    record->presence = 0x133013;
    const int first = 0;
    const MultiPvLine& top = s.lines[first];
    // The single PV fields repeat the first shown line, so a reader that ignores the line arrays
    // still gets the leading one. Without lines the count is 0 and nothing is copied.
    record->pvCount = static_cast<uint16_t>(record->lineCount ? record->lineMoveCount[0] : 0);
    std::memcpy(record->pv, record->lineCount ? record->lineMoves[0] : top.moves, sizeof(EngMove) * record->pvCount);
    record->score = record->lineCount ? record->lineScore[0] : 0;
    record->scoreKind = static_cast<uint16_t>(record->lineCount ? record->lineKind[0] : 1);
    FillCommon(*record, nodes);
    if (g_reportSink) g_reportSink(kReportPv, record);
}

} // namespace skarrow
