/*
 * Converts the texts and counts of engine reports into legal moves, a best-move line, search speed
 * and mate scores, without keeping any state.
 */
#include "engineplay/EngineReports.h"

#include <string_view>

namespace talvorn {

int ParseEngineLine(const CPosition& position, const char* text, ChessMove* moves, int maxMoves)
{
    if (text == nullptr) return 0;
    std::string_view rest(text);
    CPosition current = position;
    int count = 0;
    while (count < maxMoves) {
        ChessMove move;
        // Each move is tested in the position reached by the moves before it.
        if (!ReadEngineMove(rest, move) || move.IsNull() || !current.IsLegalMove(move)) break;
        moves[count++] = move;
        PlayMove(current, move);
    }
    return count;
}

std::string BestMoveLine(const char* best, const char* ponder)
{
    std::string line = best != nullptr ? best : "";
    const size_t end = line.find_first_of(" \t");
    if (end != std::string::npos) line.resize(end);
    if (!line.empty() && ponder != nullptr) {
        line += ' ';
        line += ponder;
    }
    return line;
}

int64_t NodesPerSecond(int64_t nodes, int64_t elapsedMs)
{
    if (elapsedMs <= 0 || nodes <= 0) return 0;
    // Whole and remaining parts are scaled apart: 2500000 nodes in 1500 ms give 1666000 + 666.
    return nodes / elapsedMs * 1000 + nodes % elapsedMs * 1000 / elapsedMs;
}

// Shorter mates score further from zero: 3 gives 32764, -2 gives -32764.
int MateScoreOf(int matePlies) { return matePlies > 0 ? 32767 - matePlies : -32766 - matePlies; }

} // namespace talvorn
