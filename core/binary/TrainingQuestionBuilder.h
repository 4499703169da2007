#pragma once
// Training questions made from a game's main line: one for every position
// with the first player to move, asking for the move played there.

#include "core/binary/TrainingQuestion.h"
#include "core/chess/GameHeader.h"

namespace talvorn {

class CAnnotationList;
class CMoveLine;
class CPosition;

// String numbers of the generated texts.
enum TrainingStringId : unsigned {
    IdsTestKingMoves = 257,
    IdsTestQueenMoves = 258,
    IdsTestRookMoves = 259,
    IdsTestBishopMoves = 260,
    IdsTestKnightMoves = 261,
    IdsTestPawnMoves = 262,
    IdsSquareIsInteresting = 263,
    IdsQueenInTheWay = 264,
    IdsRookInTheWay = 265,
    IdsBishopInTheWay = 266,
    IdsKnightInTheWay = 267,
    IdsPawnInTheWay = 268,
    IdsGivingCheck = 269,
    IdsSacrificeQueen = 270,
    IdsSacrificeRook = 271,
    IdsSacrificeBishop = 272,
    IdsSacrificeKnight = 273,
    IdsMatingSquare = 276,
    IdsHowWouldYouPlay = 386,
    IdsDraw = 420,
    IdsFindMateIn1 = 421, // 421-425: mate in 1 to 5
};

// Registers the English texts of the numbers above that nobody registered yet.
void RegisterTrainingStrings();

// The hint (1 or 2) for the main-line move at `index`, worked out in the
// position before that move.
std::wstring MakeTrainingHint(const CPosition& start, const CMoveLine& mainLine, int index, int hintNumber);
// The question for the position before the main-line move at `index`;
// `result` is the game's result (a draw asks its own question).
CTrainingQuestion BuildTrainingQuestion(const CPosition& start, const CMoveLine& mainLine, int index,
                                        GameResult result);
// Attaches a question for each ply index 0, 2, 4 ... of the main line: the
// first to the root's list, the others to the move before their position.
void CollectTrainingQuestions(const CPosition& start, CMoveLine& mainLine, CAnnotationList& root, GameResult result);

} // namespace talvorn
