#pragma once
// Turns the texts of an engine's search reports into moves and figures: lines
// of coordinate moves cut at the first move that is not legal, the best move
// with its expected reply, nodes per second and mate scores.

#include "engineplay/EngineChess.h"

#include <cstdint>
#include <string>

namespace talvorn {

// Reads up to maxMoves moves of text played in turn from position, stopping
// at the first that is missing, unreadable, the null move or not legal.
// Returns how many were stored in moves; 0 for a null text.
int ParseEngineLine(const CPosition& position, const char* text, ChessMove* moves, int maxMoves);

// The line of a best-move report: the first word of best, then ponder when
// both are given; empty when best is null or blank.
std::string BestMoveLine(const char* best, const char* ponder);

// Nodes per second after elapsedMs milliseconds, without overflow; 0 when
// either is not positive.
int64_t NodesPerSecond(int64_t nodes, int64_t elapsedMs);

// Score of a principal variation that ends in mate after matePlies (positive:
// the side to move mates).
int MateScoreOf(int matePlies);

} // namespace talvorn
