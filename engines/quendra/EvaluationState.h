// Engine-wide state of the static evaluation: the values the search start
// and the options set for it, the tables prepared once per search, and the
// per-call working values shared by the evaluation terms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/Variant.h"

namespace quendra {

// Evaluation modes.
inline constexpr int kEvalLazyAllowed = 0;
inline constexpr int kEvalCaptureBonus = 128;

// Scores returned or stored by the evaluation stay inside this bound, well
// clear of the mate range.
inline constexpr int kStaticScoreLimit = 7000;

// The normal (non-special) ending type.
inline constexpr int kNormalEnding = 15;

struct EvalCacheEntry {
    uint32_t key1;
    uint32_t key2;
    uint16_t flags;
    int16_t scorePlus8192;
    uint16_t threatByte;
    uint16_t mateThreat;
};
static_assert(sizeof(EvalCacheEntry) == 16, "cache entries are 16 bytes");

struct EvaluationState {
    // Set by the search start and by the options (defaults until they are).
    int drawScore[2] = {0, 0};
    int32_t rootMaterial[2] = {0, 0};
    int lazyMargins[2][2] = {{100, -100}, {100, -100}}; // per side to move: largest, smallest
    int enPriseShift[2] = {6, 6};                       // 7 for the side the play style favours
    int passedShift[2] = {5, 5};                        // promotion threats; 6 for the favoured side
    int favouredSide = -1;                              // the side the play style favours, -1 for none
    int iterationDepth = 0;
    int depthLimit = 62; // the ply horizon
    int searchSide = kWhite;
    // The search's repetition test of the current position; none until set.
    bool (*repetitionTest)() = nullptr;

    // Material balance and game phase of the current piece counts.
    uint32_t lastCountWords[2] = {0, 0};
    int materialImbalance = 0;
    int gamePhase = 16;
    int halfGamePhase = 8;
    int endgameWeight = 1;
    int endgameWeightHalf = 0;
    int endgameWeightQuarter = 0;
    int endgameWeightEighth = 0;

    // Prepared at every search start.
    int16_t pieceSquareTables[6 * 128] = {};
    const int8_t* loneKingTable = nullptr;
    uint8_t kingWingCode[2] = {4, 4};
    uint8_t farWingFiles[2] = {0, 0};
    uint8_t developedMinors[2] = {0, 0};

    // Working values of one evaluation.
    int evalScale[2] = {16, 16};
    int endgameType = kNormalEnding;
    int threatTrackers[2][2] = {};     // per side: largest, second largest threat against it
    uint8_t badBishopCount[2][2] = {}; // per side and square colour (0 light, 1 dark)

    // The evaluation cache: table 0 for White to move, 1 for Black.
    EvalCacheEntry* cache[2] = {nullptr, nullptr};
    // Both blocks come from the host's allocate callback.
    uint32_t cacheEntryCount = 0; // both tables together
    uint32_t cacheMask = 0;
};

extern EvaluationState g_eval;

// Working piece-square value of the colour's piece of the kind on the square.
inline int PieceSquareValue(int kind, int colour, int square)
{
    return g_eval.pieceSquareTables[(kind - 1) * 128 + colour * 64 + square];
}

inline int16_t& PieceSquareEntry(int kind, int colour, int square)
{
    return g_eval.pieceSquareTables[(kind - 1) * 128 + colour * 64 + square];
}

// The piece-count word of a side: pawns in bits 0-3, knights 4-5, bishops
// 6-7, rooks 8-9, queens 10-12.
inline uint32_t PieceCountWord(int colour) { return g_board.phaseWeight[colour] >> 16; }
inline int PhasePoints(int colour) { return static_cast<int>(g_board.phaseWeight[colour] & 0xff); }
inline int PawnCount(int colour) { return static_cast<int>(PieceCountWord(colour) & 15); }
inline int KnightCount(int colour) { return static_cast<int>((PieceCountWord(colour) >> 4) & 3); }
inline int BishopCount(int colour) { return static_cast<int>((PieceCountWord(colour) >> 6) & 3); }
inline int RookCount(int colour) { return static_cast<int>((PieceCountWord(colour) >> 8) & 3); }
inline int QueenCount(int colour) { return static_cast<int>((PieceCountWord(colour) >> 10) & 7); }

// Records a threat value against the colour's pieces in its two trackers.
inline void RecordThreat(int colour, int value)
{
    int* t = g_eval.threatTrackers[colour];
    if (value > t[0]) {
        t[1] = t[0];
        t[0] = value;
    } else if (value > t[1]) {
        t[1] = value;
    }
}

// White's value minus Black's of a term computed per side; while side c is
// scored the own-attacks reference points at the other side's map and the
// enemy-attacks reference at c's map (the caller restores them).
inline int WhiteMinusBlack(int (*sideValue)(int colour))
{
    const auto valueOf = [sideValue](int c) {
        g_board.ownAttacks = &g_board.attackMap[Enemy(c)];
        g_board.enemyAttacks = &g_board.attackMap[c];
        return sideValue(c);
    };
    const int white = valueOf(kWhite);
    return white - valueOf(kBlack);
}

// Whole board geometry helpers used by several terms.
inline int KingDistance(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return (df < 0 ? -df : df) > (dr < 0 ? -dr : dr) ? (df < 0 ? -df : df) : (dr < 0 ? -dr : dr);
}
inline int ManhattanDistance(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return (df < 0 ? -df : df) + (dr < 0 ? -dr : dr);
}
// The shorter of the file and rank distances.
inline int MinLineDistance(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    const int f = df < 0 ? -df : df, r = dr < 0 ? -dr : dr;
    return f < r ? f : r;
}
// Dark squares have an even file plus rank: a1, c1, ..., b2, d2, ...
inline constexpr uint64_t kDarkSquares = 0xAA55AA55AA55AA55ull;
inline constexpr bool IsDark(int square) { return (kDarkSquares >> square) & 1; }
static_assert([] {
    for (int sq = 0; sq < 64; ++sq)
        if (IsDark(sq) != (((FileOf(sq) + RankOf(sq)) & 1) == 0)) return false;
    return true;
}());

} // namespace quendra
