// The engine's static evaluation: the entry the search calls, the search-start
// preparation and the evaluation cache.
#pragma once

#include <cstdint>

#include "engines/quendra/EvaluationState.h"

namespace quendra {

// Static score of the current position for the side to move, in engine units
// (a pawn is 128), never beyond +-7000. mode <= 0 allows the lazy estimate
// against the window alpha..beta; 1..127 asks for a full evaluation; 128 for a
// full evaluation plus the capture bonus (forced at or beyond the ply
// horizon). Writes the current search ply's static score, threat byte and
// flags, and the cache.
int Evaluate(int ply, int mode, int alpha, int beta);

// Sum of the positional terms for the side to move added to lazyScore.
int EvalPositionalTerms(int side, int lazyScore, int strongSide, int endgameType);

// 12.1's positional sum of an opposite-coloured bishop ending (White's view)
// from the sum so far, the phase weight of each side (3 to 8), Black's
// material minus White's and the stronger side's pawn lead.
int ScaleOppositeBishops(int positional, int phaseWeight, int materialBlackMinusWhite, int pawnLead);

// Adds (remove = 0) or removes (remove = 1) the attacks of the enemy's
// checking sliders on the square beyond the side's king.
void ToggleAttacksBehindKing(int side, int enemy, int remove);

// Sets the material imbalance and the game phase for piece counts (13) or
// material totals (12.1) that differ from the last call's.
void UpdateMaterialBalance(uint32_t white, uint32_t black);

// Recomputes the material imbalance and the game phase when the piece counts
// changed since the last call. Inline, so that the evaluation's common case
// of unchanged counts makes no call.
inline void EvalMaterialBalance()
{
    // 13 keys its cache on the piece counts, 12.1 on the material totals. The
    // counts change in most calls, in no regular way: one test, not two.
    const uint32_t w = kVariant121 ? static_cast<uint32_t>(g_board.material[kWhite]) : PieceCountWord(kWhite);
    const uint32_t b = kVariant121 ? static_cast<uint32_t>(g_board.material[kBlack]) : PieceCountWord(kBlack);
    if ((w ^ g_eval.lastCountWords[kWhite]) | (b ^ g_eval.lastCountWords[kBlack])) UpdateMaterialBalance(w, b);
}

// Search-start preparation of the working tables (after EvalMaterialBalance).
void PrepareEvaluation();
void BuildPieceSquareTables();
void BlendPhaseTable(const int8_t* middlegame, const int8_t* endgame, int16_t* out);
void ComputeKingSquareFromPawns(int square);

// Resets the development counts; every position set-up calls it.
void ResetDevelopedMinors();

// Evaluation cache: sized in kilobytes per table pair; returns the number of
// entries of both tables together, 0 when the allocation failed.
uint32_t ResizeEvalCache(uint32_t sizeKB);
void FreeEvalCache();
void ClearEvalCache();
// Every store into the cache reports its table (side to move) and index.
void NoteEvalCacheWrite(int side, uint32_t index);

// Values the search start sets before evaluating: draw scores, root
// material, lazy margins (+100 and -100).
void ResetEvaluationForSearch(int drawScoreWhite, int drawScoreBlack);

} // namespace quendra
