// The terms summed by the static evaluation and the evaluators of the
// special endings. Terms of both sides return White's score minus Black's.
#pragma once

#include <cstdint>

#include "engines/quendra/EvaluationState.h"

namespace quendra {

// Threats against pieces.
int EvalPieceThreats();
int PinThreat(int colour, int square, int& acc);
int TrappedPieceLoss(int colour, int loss, int square);
int ThreatsExceedMargin(int colour, int margin);

// Knights, bishops, rooks and queens.
int EvalPieces();
int EvalRookMobility(int square, int ownKingSquare);
int EvalBishopMobility(int square, int colour);

// Pawn structure (fills the bad-bishop counts read by EvalPieces).
int EvalPawns(bool whiteToMove, bool blackToMove);
// One pawn's value from its own side's view (bad-bishop counts accumulate).
int EvalSinglePawn(int square, bool whiteToMove, bool blackToMove);
// Support and attack counts by rank (from the pawn's side; ranks 2-5 filled)
// of a pawn of the colour on the square.
void PawnSupportAndAttack(int colour, int square, int support[8], int attack[8]);

// King safety; the attack value against the colour's king (negative is bad
// for it), which also marks mate threats on the current search ply.
int EvalKingSafety();
int EvalKingAttack(int colour);
// Open files around the colour's king (0 without an enemy rook or queen).
int KingFileValue(int colour);

// Endgame knowledge. Scores are from the strong side's view unless said.
int LooksStalemated(int side);
int EvalWrongBishopRookPawns(int side, int strong, int* scales, uint32_t& flags);
int EvalQueenVsPawn(int side, int strong, uint32_t& flags);
int EvalRookPawnVsRook(int side, int strong, int* scales);
int EvalBishopPawnVsMinor(int side, int strong, int* scales);
// From the side to move's view.
int EvalKingEndgame(int side, int strong, int type);
int EvalPawnEnding(int side, int lazy, int strong, int weak, uint32_t& flags);
// The pawn ending's race term alone (White's view): the value of the fastest
// pawn the enemy king cannot catch, or of the side winning the race.
int PawnRaceValue(int side);
// 1 when the colour's king reaches (or controls) the square before the other
// king, tempo 1 when the colour is to move; close races won add to counter.
int KingReachesFirst(int colour, int square, int tempo, int& counter);
int EvalKingPawnKing(int strong, uint32_t& flags, const AttackMap& strongAttacks);
// Strong's view with strong to move; sets a win (0x700) or draw (0xe00) class.
int EvalKingPawnKingCore(int strong, int strongKing, int weakKing, int pawn, uint32_t& flags);

} // namespace quendra
