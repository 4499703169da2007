// Pseudo-legal move generators over the engine board and its attack maps,
// and the questions asked about single moves (validity, check, pins,
// castling, whether a side can move at all).
#pragma once

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/MoveCheck.h"

namespace quendra {

// Tactical generator flags.
inline constexpr int kTacticalCaptures = 1;
inline constexpr int kTacticalQuietChecks = 2;
inline constexpr int kTacticalSeventhRankPushes = 6;

// Evasion information.
inline constexpr int kEvasionDoubleCheck = 0x2000;
inline constexpr int kEvasionDistantSlider = 0x4000;

// Whether a full or evasion list gets the search's ordering scores. Counting
// move paths needs the moves only, and the scoring (history look-ups and
// exchange estimates for quiet moves) costs about as much as generating them.
enum class ListScoring { kOrdered, kUnordered };

int GenerateAllMoves(int ply, int flags, ListScoring scoring = ListScoring::kOrdered);
MoveListEntry* GenerateCaptures(int side, int noRookPromotion, MoveListEntry* out);
int GenerateTacticalMoves(int ply, int flags);
MoveListEntry* GenerateQuietChecks(int side, int enemyKingSquare, MoveListEntry* out);
MoveListEntry* GenerateQuietMovesOfPiece(int side, int square, int enemyKingSquare, MoveListEntry* out);
MoveListEntry* AddPromotionMoves(int side, int from, int to, int noRookPromotion, MoveListEntry* out);
void ScoreTacticalMoves(int side, int flags, MoveListEntry* first, MoveListEntry* end);
int GenerateEvasions(int ply, int flags, int* checkInfo, ListScoring scoring = ListScoring::kOrdered);

int CanCastleStandard(int side, int kingSquare, int kingDestination, int rookSquare, int crossingSquare);
int CanCastleKingsideCustom(int side, int kingSquare);
int CanCastleQueensideCustom(int side, int kingSquare);

int ValidateMove(EngineMove* move);
int IsPinnedToKing(int pinnerSide, int square);
int HasNoLegalMoves(int side);

// Makes the move, tests the mover's king and takes the move back.
int MoveLeavesKingInCheck(EngineMove move);

// Expected material loss of the side to move's piece making the move when
// the opponent attacks its destination.
int ExchangeLoss(EngineMove move);

// Ordering of quiet move lists; the search's move ordering fills it in.
void ScoreQuietMoves(int side, MoveListEntry* first, MoveListEntry* end);

// Score bonus for quiet checks of the current quiescence level.
extern int g_quietCheckBonus;

} // namespace quendra
