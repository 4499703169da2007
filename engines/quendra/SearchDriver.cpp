// The plain search driver: the root list of legal moves scored by one
// evaluation each, iterations with a window of 32 around the last score,
// reports, the wait of ponder and infinite searches, and the best move.
#include <algorithm>
#include <cstdlib>

#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/EvaluationState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/Learning.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/OpeningBook.h"
#include "engines/quendra/Perft.h"
#include "engines/quendra/Reports.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/TimeManagement.h"
#include "engines/quendra/SearchWait.h"
#include "engines/quendra/Strength.h"

namespace quendra {

SearchState g_search;

namespace {

uint16_t g_fallbackLines[kMaxRootMoves][kPvBufferMoves];

// Whether the side to move at the stack entry has a legal move.
bool HasLegalMove(int stackIndex)
{
    const bool inCheck = KingInCheck(g_board.sideToMove);
    const int count = inCheck ? GenerateEvasions(stackIndex, 0, nullptr) : GenerateAllMoves(stackIndex, 0);
    const MoveListEntry* list = g_board.moveStack + g_board.listStart[stackIndex];
    for (int i = 0; i < count; ++i)
        if (IsLegalGeneratedMove(list[i].move, inCheck)) return true;
    return false;
}

bool Listed(EngineMove move)
{
    if (g_engine.searchMoveCount == 0) return true;
    for (int j = 0; j < g_engine.searchMoveCount; ++j)
        if ((g_engine.searchMoves[j] & 0x7FFF) == (move & 0x7FFF)) return true;
    return false;
}

// After an iteration: the best stays first, the others by the nodes they took.
void SortAfterIteration(int depth)
{
    SearchState& s = g_search;
    if (depth == 1 || ((g_engine.searchFlags & kFlagStrengthLimited) && g_strength.strengthElo < 1400)) {
        std::stable_sort(s.root, s.root + s.rootCount,
                         [](const RootMoveEntry& x, const RootMoveEntry& y) { return x.score > y.score; });
    } else if (s.lines == 1 && s.rootCount > 2) {
        std::stable_sort(s.root + 1, s.root + s.rootCount,
                         [](const RootMoveEntry& x, const RootMoveEntry& y) { return x.nodes > y.nodes; });
    }
}

// In a normal search the opening book may answer at once: its move becomes
// the first root entry, searched to depth 0. Strength limiting leaves the
// book earlier the weaker it plays and the longer the game runs.
bool TakeBookMove()
{
    SearchState& s = g_search;
    if ((g_engine.searchFlags & kFlagStrengthLimited) &&
        g_strength.strengthElo - 622 <= (g_board.plyCount / 2) * static_cast<int>(NextRandom() & 127))
        return false;
    EngineMove moves[kMaxRootMoves];
    for (int i = 0; i < s.rootCount; ++i)
        moves[i] = s.root[i].move;
    const EngineMove book = ProbeOpeningBook(g_board.sideToMove, g_engine.searchOptions, moves, s.rootCount);
    if (!book) return false;
    int i = 0;
    while (i < s.rootCount && s.root[i].move != (book & ~kMoveGivesCheckBit))
        ++i;
    if (i == s.rootCount) return false;
    std::swap(s.root[0], s.root[i]);
    RootMoveEntry& r = s.root[0];
    r.flags = kRootBookMove | kRootTerminal;
    r.score = 2;
    r.line[1] = r.move;
    r.line[2] = 0;
    s.stopCode = kStopBookMove;
    return true;
}

bool RepetitionOfCurrentPosition() { return IsRepetition() != 0; }

// Search-start state of the evaluation: material balance and working tables,
// draw scores from the contempt, root material and lazy margins, the play
// style's shifts, the horizon and the repetition test.
void PrepareEvaluationForSearch()
{
    const int side = g_board.sideToMove;
    const int contempt = g_engine.searchParameters[4];
    EvalMaterialBalance();
    PrepareEvaluation();
    ResetEvaluationForSearch(side == kWhite ? -contempt : contempt, side == kWhite ? contempt : -contempt);
    g_eval.enPriseShift[0] = g_eval.enPriseShift[1] = 6;
    g_eval.passedShift[0] = g_eval.passedShift[1] = 5;
    g_eval.favouredSide = -1;
    const uint32_t style = g_engine.searchFlags & kFlagStyleMask;
    if (style == 0x100)
        g_eval.favouredSide = side;
    else if (style == 0x200)
        g_eval.favouredSide = Enemy(side);
    if (g_eval.favouredSide >= 0) {
        g_eval.enPriseShift[g_eval.favouredSide] = 7;
        g_eval.passedShift[g_eval.favouredSide] = 6;
    }
    g_eval.iterationDepth = 0;
    g_eval.depthLimit = g_search.plyHorizon;
    g_eval.repetitionTest = RepetitionOfCurrentPosition;
}

void ReportLines(int depth)
{
    const SearchState& s = g_search;
    for (int k = 0; k < s.lines && k < s.rootCount; ++k) {
        const RootMoveEntry& r = s.root[k];
        ReportPv(r.line, kPvBufferMoves, k + 1, r.score, depth, std::max(s.selectiveDepth - 1, depth));
    }
}

} // namespace

void CheckForcedMoveStop()
{
    const SearchState& s = g_search;
    if (g_searchMode.load() != kModeNormal || g_engine.timeControlMode == kTimeModeNoClock) return;
    bool forced = s.rootCount == 1;
    if (!forced) {
        forced = true;
        for (int i = 1; i < s.rootCount; ++i)
            if (s.root[i].score > -7800) forced = false;
    }
    if (forced && s.completedDepth >= 3 && ElapsedMs() + g_time.ponderTime >= 251 && !s.stopCode)
        g_search.stopCode = kStopSingleMove;
}

void ScoreRootMoves()
{
    EngineBoard& b = g_board;
    SearchState& s = g_search;
    const int side = b.sideToMove;
    const bool inCheck = KingInCheck(side);
    const int count = inCheck ? GenerateEvasions(0, 0, nullptr) : GenerateAllMoves(0, 0);
    const MoveListEntry* list = b.moveStack + b.listStart[0];
    s.rootCount = 0;
    for (int i = 0; i < count && s.rootCount < kMaxRootMoves; ++i) {
        const EngineMove move = static_cast<EngineMove>(list[i].move & ~kMoveGivesCheckBit);
        if (!IsLegalGeneratedMove(list[i].move, inCheck) || !Listed(move)) continue;
        RootMoveEntry& r = s.root[s.rootCount];
        r = RootMoveEntry{};
        r.move = move;
        r.line = RootPvBuffer(s.rootCount);
        if (!r.line) r.line = g_fallbackLines[s.rootCount];
        r.line[0] = 0;
        r.line[1] = move;
        r.line[2] = 0;
        r.depth = -1;
        // One evaluation per move orders the list; mates, stalemates and
        // positions reached for the third time are decided here for good.
        MakeMove(move);
        if (!HasLegalMove(1)) {
            r.score = KingInCheck(b.sideToMove) ? MateIn(2) : -DrawScore();
            r.flags = kRootTerminal | kRootExact;
        } else if (b.plyCount - b.reversiblePlyStart > b.fiftyMoveLimit || CountRepetitions() >= 2) {
            r.score = -DrawScore();
            r.flags = kRootTerminal | kRootExact;
        } else if (kVariant121 && b.plyCount > b.reversiblePlyStart + 3 && CountRepetitions() == 1) {
            // 12.1 scores a first repetition as a draw but searches it on.
            r.score = -DrawScore();
        } else {
            r.score = -Evaluate(2, kEvalCaptureBonus, -16384, 16384);
            // A draw class the evaluation gives the position after the move
            // (stalemate, dead draw, drawn ending) decides the move for good:
            // it is not searched and keeps the class. A known win or loss is
            // left to the search: with every root move so marked nothing
            // would be searched, and the static scores alone do not bring a
            // won pawn ending home.
            const uint32_t resultClass = b.currentPly->flags & kPlyResultClass;
            if (resultClass & kResultDrawBit) r.flags = kRootTerminal | kRootExact | static_cast<int>(resultClass);
        }
        UnmakeMove();
        ++s.rootCount;
    }
    g_engine.searchMoveCount = 0;
    std::stable_sort(s.root, s.root + s.rootCount,
                     [](const RootMoveEntry& x, const RootMoveEntry& y) { return x.score > y.score; });
}

bool ScoreMovedEnoughToLearn(int final, int lowest, int highest)
{
    const int moved = std::max(highest - final, final - lowest);
    return moved >= 49 && moved > std::abs(final) / 4;
}

uint16_t LearnedPositionWeight(int depth, int ply, bool fromSetUp)
{
    const int weight = (depth - ply + 960 - (fromSetUp ? 80 : 0)) * 32;
    return static_cast<uint16_t>(std::clamp(weight, 0, 65535));
}

void StoreLearnedPosition()
{
    const SearchState& s = g_search;
    const EngineBoard& b = g_board;
    if (g_time.completedIterations < 3 || s.rootCount == 0) return;
    if (b.plyCount - g_time.bookEndPly >= 50) return;
    if (!(g_engine.searchFlags & (kFlagUseOldEntries | kFlagPositionLearning))) return;
    const RootMoveEntry& best = s.root[0];
    if (!ScoreMovedEnoughToLearn(best.score, s.lowestBest, s.highestBest)) return;
    const int bound = s.searchState >= 3 && s.searchState <= 5 ? kHashExact
        : s.searchState == 6                                   ? kHashLower
                                                               : kHashUpper;
    const uint16_t saved = g_hash.learningWeight;
    g_hash.learningWeight = LearnedPositionWeight(best.depth, b.plyCount, b.startedFromSetUp);
    StoreHashEntry(kHashLearned | bound | g_hash.generation, best.score, std::clamp(best.depth, 0, 63), 1, best.move);
    g_hash.learningWeight = saved;
    g_learning.learningChanged = true;
}

void ResetSearchTables()
{
    SearchState& s = g_search;
    g_searchMode.store(kModeNone);
    for (RootMoveEntry& r : s.root)
        r.score = 0;
    g_time.previousFinalScore = 0;
    g_engine.rootResultFlags = 0;
    g_board.searchStack[0].flags = 0;
    for (auto& line : s.pv)
        line[0] = 0;
}

void BeginSearchState()
{
    EngineBoard& b = g_board;
    SearchState& s = g_search;
    LoadRootPly();
    b.listStart[0] = 0;
    b.nodeCount = 0;
    s.stopCode = 0;
    s.pollCountdown = kPollInterval;
    s.iterationDepth = 0;
    g_time.hardLimit = kNoTimeLimit;
    s.selectiveDepth = 0;
    s.completedDepth = 0;
    s.reportState = 0;
    s.failLowCounter = 0;
    s.searchState = 0;
    s.inCheckHistory[0] = s.inCheckHistory[1] = 0;
    s.rootGamePly = b.plyCount;
    s.plyHorizon = kPlyHorizon;
    g_engine.rootResultFlags = 0;
    PrepareEvaluationForSearch();
    g_assessment = MoveAssessment{};
    for (int16_t& gain : g_moveGain)
        gain = 0;
    b.searchStack[0].flags = KingInCheck(b.sideToMove) ? kPlyInCheck : 0;
    b.searchStack[0].staticEval = static_cast<int16_t>(Evaluate(1, 1, -8192, 8192));
    ScaleMoveOrderingTables();
    AdvanceHashGeneration();
}

int RunSearch(int mode)
{
    SearchState& s = g_search;
    g_searchMode.store(mode);
    // 12.1's options reach its search through this copy at every search start.
    if constexpr (kVariant121) g_engine.searchFlags = g_engine.engineFlags;
    const bool calibration = mode == kModeCalibration;
    MarkBookLeftAtSearchStart();
    if (!calibration) SendSearchStarted();
    BeginSearchState();
    ScoreRootMoves();
    s.lines = std::max(1, std::min(g_engine.multiPv, s.rootCount));
    g_time.completedIterations = 0;
    g_time.easyMove = false;
    g_time.secondBestFirstIteration = -8192;
    {
        const int side = g_board.sideToMove;
        AllocateMoveTime(g_time.movesToGo[side], g_time.remaining[side], g_time.increment);
    }
    if (s.rootCount == 0) {
        SendDepth(0, 0);
        if (!calibration) SendBestMove(0, 0);
        g_searchMode.store(kModeNone);
        return 0;
    }
    const bool bookMove = mode == kModeNormal && TakeBookMove();
    int alpha = -8192, beta = 8192;
    for (int depth = 1; depth <= kMaxDepthLimit && !s.stopCode; ++depth) {
        if (StartIteration(depth) == 5) break;
        s.iterationDepth = depth;
        g_eval.iterationDepth = depth;
        if (g_engine.searchFlags & kFlagStrengthLimited) {
            s.plyHorizon = StrengthPlyHorizon(g_strength.strengthElo, depth);
            g_eval.depthLimit = s.plyHorizon;
        }
        s.searchState = 3;
        const uint64_t nodesBefore = g_board.nodeCount;
        const int score = SearchRoot(depth, alpha, beta);
        if (s.stopCode && s.stopCode != kStopAllTerminal) break;
        s.completedDepth = depth;
        SortAfterIteration(depth);
        ++g_time.completedIterations;
        g_time.lastIterationNodes = g_board.nodeCount - nodesBefore;
        g_time.bestMoveNodes = s.root[0].nodes;
        if (depth == 1) {
            g_time.secondBestFirstIteration = s.rootCount > 1 ? s.root[1].score : -8192;
            g_time.easyMove = s.rootCount > 1 && s.root[0].score > g_time.secondBestFirstIteration + 96;
        }
        ReportLines(depth);
        if (s.stopCode == kStopAllTerminal) break;
        const int best = s.root[0].score;
        (void)score;
        s.lowestBest = depth <= 2 ? best : std::min(s.lowestBest, best);
        s.highestBest = depth <= 2 ? best : std::max(s.highestBest, best);
        if (best >= 7801) {
            alpha = best - 1;
            beta = 8192;
            g_engine.rootResultFlags |= 2;
            // A mate proven to its end decides the move; analysis goes on
            // until the host stops it.
            if (depth >= kMateScore - best && g_searchMode.load() != kModeInfinite) {
                s.stopCode = kStopMateFound;
                break;
            }
        } else if (best < -7800) {
            alpha = -8192;
            beta = best + 1;
            g_engine.rootResultFlags |= 3;
        } else {
            alpha = best - 32;
            beta = best + 32;
        }
        CheckForcedMoveStop();
    }
    const int stopCode = s.stopCode;
    bool weakerChoice = false;
    if ((g_engine.searchFlags & kFlagStrengthLimited) && g_strength.strengthElo < 1400 &&
        g_searchMode.load() == kModeNormal && !bookMove) {
        const int lastMoveTarget = g_board.plyCount > 1 ? MoveTo(g_board.currentPly->move) : -1;
        weakerChoice = ChooseWeakerRootMove(g_strength.strengthElo, lastMoveTarget) != 0;
    }
    // A calibration search is no game, and a deliberately weaker move no
    // lesson: neither is learned.
    if (!calibration && !bookMove && !weakerChoice) StoreLearnedPosition();
    g_eval.iterationDepth = 0;
    // A book move is reported alone and at depth 0: it was not searched, and
    // the other root moves have only their ordering scores.
    constexpr int kBookDepth = 0;
    if (bookMove) {
        s.root[0].depth = kBookDepth;
        s.completedDepth = kBookDepth;
        s.lines = 1;
        ReportLines(kBookDepth);
    } else if (s.completedDepth == 0) {
        ReportLines(1);
    }
    WaitForHostRelease();
    if (bookMove)
        SendDepth(kBookDepth, kBookDepth);
    else
        SendDepth(std::max(s.completedDepth, 1), std::max(s.selectiveDepth - 1, s.completedDepth));
    const RootMoveEntry& best = s.root[0];
    if (!calibration) SendBestMove(best.move, best.line[1] == best.move ? best.line[2] & 0x7FFF : 0);
    g_searchMode.store(kModeNone);
    g_time.previousFinalScore = best.score;
    return (g_hostStop.load() ? kStopByHost : stopCode) | kResultMovePlayed;
}

} // namespace quendra
