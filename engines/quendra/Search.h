// The search: the driver over the iterations, the root move search, the
// alpha-beta search and the quiescence search below it, and their shared
// search-wide state.
#pragma once

#include <cstdint>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EvaluationState.h"
#include "engines/quendra/NodeType.h"

namespace quendra {

// Scores run from -kMateScore to kMateScore (pawn = 128). A side mated at ply
// p scores MatedIn(p), the side that mates it there MateIn(p); beyond
// kMateBound either way a score is a mate score.
inline constexpr int kMateScore = 8192;
constexpr int MatedIn(int ply) { return ply - kMateScore - 1; }
constexpr int MateIn(int ply) { return kMateScore + 1 - ply; }
inline constexpr int kMateBound = 7800;
inline constexpr int kNoStandPat = -7700;
// The best score of a node before any move is searched.
inline constexpr int kNoMoveSearched = -kMateScore;
inline constexpr int kMaxRootMoves = 128;
inline constexpr int kPlyHorizon = 62;
inline constexpr int kPvLength = 64;

// Stop codes and result bits.
inline constexpr int kStopAllTerminal = 4;
inline constexpr int kStopBookMove = 5;
inline constexpr int kStopMateFound = 9;
inline constexpr int kStopSingleMove = 10;
inline constexpr int kStopNodeLimit = 12;
inline constexpr int kResultMovePlayed = 32;

// Root entry flags; a terminal entry also carries its result class (bits 8-11).
inline constexpr int kRootTerminal = 0x80;
inline constexpr int kRootExact = 32;
inline constexpr int kRootBookMove = 0x1000;

// Path flags.
inline constexpr int kPathFullWidthCount = 12;
inline constexpr int kPathVerification = 0x400;
inline constexpr int kPathSearchAll = 0x2000;

struct RootMoveEntry {
    EngineMove move;
    int score;
    int depth; // depth last searched at
    int flags; // kRootTerminal, kRootExact
    uint64_t nodes;
    uint16_t* line; // word 0 unused; the move at word 1, the line after it, 0-terminated
};

// Whether a search whose best score ranged over lowest..highest before it
// ended at `final` changed its mind enough for the position to be learned.
bool ScoreMovedEnoughToLearn(int final, int lowest, int highest);
// The learning weight of a position learned at `depth` at game ply `ply`.
uint16_t LearnedPositionWeight(int depth, int ply, bool fromSetUp);
// Stores the root position as a learned entry when the last search's score
// moved enough (called by the driver after the iterations).
void StoreLearnedPosition();

struct SearchState {
    RootMoveEntry root[kMaxRootMoves];
    int rootCount = 0;
    int rootGamePly = 0;
    int lines = 1; // principal variations wanted
    int iterationDepth = 0;
    int completedDepth = 0;
    int selectiveDepth = 0;
    int stopCode = 0;
    int pollCountdown = 0;
    int reportState = 0; // bit 0: current root move not reported; bit 1: reporting started
    int rootIndex = 0;
    int failLowCounter = 0;
    int searchState = 0; // 3 at an iteration's start, 2 fail-low, 4 new best, 6 fail-high
    // Lowest and highest best score of the iterations from the second on.
    int lowestBest = 0;
    int highestBest = 0;
    uint32_t inCheckHistory[2] = {0, 0};
    int pruningThreshold = 160;
    int plyHorizon = kPlyHorizon;
    EngineMove pv[kPvLength + 1][kPvLength + 1];
};

extern SearchState g_search;

// Runs a whole search in the given mode (4 normal, 5 infinite, 6 ponder,
// 7 calibration) from the current board position; reports through the host's
// callbacks and ends with one best move. Returns the stop code and result bits.
int RunSearch(int mode);

int AlphaBetaSearch(int ply, int depth, int fraction, int alpha, int beta, int pathFlags, NodeType nodeType);
int QuiescenceSearch(int ply, int qdepth, int alpha, int beta, int pathFlags);
int SearchRoot(int depth, int alpha, int beta);
// With a running clock, a forced move (one root move, or every other one
// losing to mate) is played after three iterations and 251 ms, pondering
// included: sets the stop code then. Runs on the search thread.
void CheckForcedMoveStop();

// Resets the search-wide state for a search from the current position (the
// driver's first step; tests use it to call the searches directly).
void BeginSearchState();
// Fills the root list with the legal moves, each scored by the opponent's
// static evaluation with its capture bonus, mates, stalemates and draws
// marked terminal, best first.
void ScoreRootMoves();

// What a new position leaves of the last search: the search mode, the root's
// score and flags and the principal variations (12.1 resets them at every
// position set-up).
void ResetSearchTables();

// Called at each internal iterative deepening pass with the node's ply and
// the pass depth (null when nobody listens).
extern void (*g_iterativeDeepeningPassHook)(int ply, int depth);

// Points of the searches a listener may watch (tests); `value` is the node's
// depth for the null move and its verification, the number of moves searched
// before a pruned or reduced move, and the reply count of a check escape.
// At the root: the widened alpha of a fail-low re-search, and the width of
// each root move's first window.
enum class SearchEvent {
    NullMove,
    NullMoveVerification,
    FutilityPrune,
    LateMoveReduction,
    CheckEscapeBit,
    RootFailLow,
    RootWindow
};
extern void (*g_searchEventHook)(SearchEvent event, int ply, int value);
inline void NoteSearchEvent(SearchEvent event, int ply, int value)
{
    if (g_searchEventHook) g_searchEventHook(event, ply, value);
}

// Node entry shared by both searches: poll countdown, clock poll, progress
// reports. True when the search is to stop.
bool EnterNode(int ply);

// The fifty-move draw and the mate-distance bounds of a node at `ply`: true
// with the node's score when they decide it; otherwise the window may narrow.
bool DrawOrMateDistanceCut(int ply, int& alpha, int& beta, int* score);

// Score of a drawn position for the side to move.
int DrawScore();
// Phase value of a side's pieces: knights and bishops 3, rooks 5, queens 10.
int PhaseValue(int side);
// The generated list of a stack entry was left empty for want of room.
bool MoveStackFull(int stackIndex);
// Copies the move and the child's line into the line of `ply`.
void CopyPv(int ply, EngineMove move);

} // namespace quendra
