/*
 * Plays, takes back and annotates the moves of the game. A game move runs through the same make
 * and unmake routines as a search move: LoadRootPly puts the current record entry at the bottom of
 * the search stack, the move is made from there, and its undo data is copied into the record.
 * Taking back rebuilds that search ply from the record. Board, record and search root must agree,
 * so a move played and a move taken back both end by reloading the root and publishing the
 * counters.
 */
#include "engines/quendra/GameRecord.h"

#include <cstring>

#include "engines/quendra/MakeMove.h"
#include "engines/quendra/OpeningBook.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveText.h"

namespace quendra {

LastMoveInfo g_lastMoveInfo;
PlyCounters g_plyCounters;

namespace {

// What a search ply and a game record entry both keep to take a move back.
template <class To, class From>
void CopyUndoFields(To& to, const From& from)
{
    // Both structures name these fields alike, so one template copies in either direction.
    to.capturedSlotBit = from.capturedSlotBit;
    to.capturedKind = from.capturedKind;
    to.mover = from.mover;
    to.targetMovedFlag = from.targetMovedFlag;
    to.originMovedFlag = from.originMovedFlag;
    to.previousEnPassant = from.previousEnPassant;
    to.previousReversibleStart = from.previousReversibleStart;
}

} // namespace

void LoadRootPly()
{
    EngineBoard& b = g_board;
    const GameHistoryEntry& e = b.gameRecord[b.plyCount];
    SearchPly& root = b.searchStack[0];
    // The first entry is the starting position, which no move led to.
    root.move = b.plyCount > 1 ? e.move : 0;
    CopyUndoFields(root, e);
    root.hashKey[0] = e.hashKey[0];
    root.hashKey[1] = e.hashKey[1];
    root.flags = e.flags;
    b.currentPly = &root;
}

void PublishPlyCounters(int ply, int reversibleStart, int enPassant)
{
    g_plyCounters = {ply, reversibleStart, enPassant};
}

void ResetGameCounters()
{
    g_board.nodeCount = 0;
    PublishPlyCounters(1, g_board.reversiblePlyStart, g_board.enPassantSquare);
}

// Drops the entries before the last irreversible stretch and renumbers the rest. With
// reversiblePlyStart 50 and plyCount 60, first is 48: entries 48 to 60 move to 0 to 12, plyCount
// becomes 12, reversiblePlyStart 2, and plyBase grows by 48. With a start of 2 or less nothing can
// be dropped.
void CompactGameRecord()
{
    EngineBoard& b = g_board;
    const int first = b.reversiblePlyStart - 2;
    if (first <= 0) return;
    std::memmove(&b.gameRecord[0], &b.gameRecord[first], (b.plyCount - first + 1) * sizeof(GameHistoryEntry));
    for (int i = 0; i <= b.plyCount - first; ++i) {
        int start = b.gameRecord[i].previousReversibleStart - first;
        b.gameRecord[i].previousReversibleStart = static_cast<uint16_t>(start < 0 ? 0 : start);
    }
    b.plyBase += first;
    // Needs the old reversiblePlyStart, so it must come before the reset to 2.
    b.plyCount = b.plyCount - b.reversiblePlyStart + 2;
    b.reversiblePlyStart = 2;
}

int MakeGameMove(int side, EngineMove move)
{
    EngineBoard& b = g_board;
    if (side != b.sideToMove) return 0;
    if (b.plyCount + 1 >= kGameRecordLength) CompactGameRecord();
    // Compaction frees nothing during a long reversible stretch, so the room is tested again.
    if (b.plyCount + 1 >= kGameRecordLength) return 0;
    LoadRootPly();
    // Entries past plyCount survive a take-back, which lets move 0 replay the next one.
    if (move == 0) move = b.gameRecord[b.plyCount + 1].move;
    move &= static_cast<EngineMove>(~kMoveGivesCheckBit);
    if (move == 0) return 0;
    // Worked out before the move is made, while the piece still stands on its origin.
    const int notation = move == kNullMove ? 0 : MoveNotationFlags(move);
    if (move == kNullMove)
        MakeNullMove();
    else
        MakeMove(move);
    const SearchPly& ply = *b.currentPly;
    GameHistoryEntry& e = b.gameRecord[b.plyCount];
    e.move = ply.move;
    CopyUndoFields(e, ply);
    e.hashKey[0] = b.hashKey[0];
    e.hashKey[1] = b.hashKey[1];
    e.flags = KingInCheck(b.sideToMove) ? kPlyInCheck : 0;
    // The upper six bits hold the search depth written by RecordMoveResult; only the notation bits
    // are replaced.
    e.notationWord = static_cast<uint16_t>((e.notationWord & 0xFC00) | notation);
    if (e.flags & kPlyInCheck) e.move |= kMoveGivesCheckBit;
    // Legality is tested after the move, on the mover's own king; a null move is exempt.
    if (move != kNullMove && KingInCheck(side)) {
        UnmakeMove();
        LoadRootPly();
        return 0;
    }
    LoadRootPly();
    if (b.plyCount >= kGameRecordCompactAt) CompactGameRecord();
    // Published after compaction, so that readers get the renumbered plies.
    PublishPlyCounters(b.plyCount, b.reversiblePlyStart, b.enPassantSquare);
    return 1;
}

void TakeBackGameMove()
{
    EngineBoard& b = g_board;
    if (b.plyCount <= 1) return;
    const GameHistoryEntry& e = b.gameRecord[b.plyCount];
    // Recreates the ply as if the search had just made this move from the root, which is the state
    // the unmake routines work from.
    SearchPly& ply = b.searchStack[1];
    ply.move = static_cast<EngineMove>(e.move & ~kMoveGivesCheckBit);
    ply.capturedSlotBit = e.capturedSlotBit;
    ply.capturedKind = e.capturedKind;
    ply.mover = e.mover;
    ply.targetMovedFlag = e.targetMovedFlag;
    ply.originMovedFlag = e.originMovedFlag;
    ply.previousEnPassant = e.previousEnPassant;
    ply.previousReversibleStart = e.previousReversibleStart;
    // An entry's keys describe the position after its move, so the keys to return to are in the
    // entry before.
    const GameHistoryEntry& before = b.gameRecord[b.plyCount - 1];
    ply.hashKey[0] = before.hashKey[0];
    ply.hashKey[1] = before.hashKey[1];
    b.searchStack[0].move = b.plyCount - 1 > 1 ? before.move : 0;
    b.currentPly = &ply;
    if (ply.move == kNullMove)
        UnmakeNullMove();
    else
        UnmakeMove();
    LoadRootPly();
    PublishPlyCounters(b.plyCount, b.reversiblePlyStart, b.enPassantSquare);
}

void ApplyMoveList(const char* text)
{
    if (!text) return;
    EngineBoard& b = g_board;
    bool sameSoFar = true;
    const char* p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            ++p;
        EngineMove move = ParseMoveText(start, static_cast<int>(p - start));
        if (!move || !ValidateMove(&move)) continue;
        GameHistoryEntry& next = b.gameRecord[b.plyCount + 1 < kGameRecordLength ? b.plyCount + 1 : b.plyCount];
        // While the list repeats the recorded game, the scores, times and flags of its entries are
        // kept; from the first difference on they are cleared. Only origin and destination are
        // compared, since a recorded move may carry the check bit.
        const EngineMove recorded = next.move;
        if (!sameSoFar || MoveFrom(recorded) != MoveFrom(move) || MoveTo(recorded) != MoveTo(move)) {
            sameSoFar = false;
            next.score = 0;
            next.resultFlags = 0;
            next.notationWord = 0;
            next.timeUsed = 0;
        }
        if (!MakeGameMove(b.sideToMove, move)) continue;
        ReplayBookMarker(b.plyCount, (b.gameRecord[b.plyCount].resultFlags & kResultBookMove) != 0);
        LoadLastMoveInfo(b.plyCount);
    }
}

void RecordMoveResult(int ply, uint32_t timeUsed, uint16_t resultFlags, int score, int depth)
{
    EngineBoard& b = g_board;
    if (ply < 1 || ply >= kGameRecordLength) return;
    GameHistoryEntry& e = b.gameRecord[ply];
    e.resultFlags = resultFlags;
    e.timeUsed = b.gameRecord[ply - 1].timeUsed + timeUsed;
    // A score of -32768 stands for none: the previous entry's score is negated, as the other side
    // moved then, and a depth of 0 becomes 1.
    if (score == -32768 && ply >= 2) {
        score = -b.gameRecord[ply - 1].score;
        if (depth == 0) depth = 1;
    }
    e.score = static_cast<int16_t>(score);
    e.notationWord = static_cast<uint16_t>(e.notationWord | (depth & 63) << 10);
}

void LoadLastMoveInfo(int ply)
{
    const EngineBoard& b = g_board;
    if (ply < 1 || ply >= kGameRecordLength) return;
    const GameHistoryEntry& e = b.gameRecord[ply];
    // Times are running totals, so differences give the spans: totals of 1000, 1400 and 2100 give
    // 700 for the last move and 1100 for the last two.
    const uint32_t previous = ply >= 1 ? b.gameRecord[ply - 1].timeUsed : 0;
    const uint32_t twoBack = ply >= 2 ? b.gameRecord[ply - 2].timeUsed : 0;
    g_lastMoveInfo.timeUsed = e.timeUsed;
    g_lastMoveInfo.previousMoveTime = e.timeUsed - previous;
    g_lastMoveInfo.lastTwoMovesTime = e.timeUsed - twoBack;
    g_lastMoveInfo.move = e.move;
    g_lastMoveInfo.score = e.score;
    g_lastMoveInfo.resultFlags = e.resultFlags;
    g_lastMoveInfo.notationWord = e.notationWord;
    g_lastMoveInfo.mover = e.mover;
}

} // namespace quendra
