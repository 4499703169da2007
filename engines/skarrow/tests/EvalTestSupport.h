#pragma once
// Helpers of the evaluation and search tests: mirrored positions and a block
// prepared for evaluating and searching.

#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/EvalTables.h"
#include "engines/skarrow/Evaluation.h"
#include "engines/skarrow/Search.h"
#include "engines/skarrow/TranspositionTable.h"
#include "engines/skarrow/tests/SkarrowTestSupport.h"

#include <cctype>

namespace skarrow::testing {

// The colour mirror of a FEN text: ranks flipped, colours, side to move,
// castling and en passant swapped.
inline std::string MirrorFen(const std::string& fen)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= fen.size()) {
        const size_t end = fen.find(' ', start);
        fields.push_back(fen.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<std::string> ranks;
    start = 0;
    for (;;) {
        const size_t end = fields[0].find('/', start);
        ranks.push_back(fields[0].substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string placement;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!placement.empty()) placement += '/';
        for (char c : *it)
            placement += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                     : static_cast<char>(std::toupper(c));
    }
    std::string result = placement + (fields.size() > 1 && fields[1] == "b" ? " w" : " b");
    std::string castling = fields.size() > 2 ? fields[2] : "-";
    if (castling != "-") {
        std::string swapped;
        for (char c : castling)
            swapped += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                   : static_cast<char>(std::toupper(c));
        castling.clear();
        for (char c : std::string("KQkq"))
            if (swapped.find(c) != std::string::npos) castling += c;
    }
    result += " " + castling;
    std::string enPassant = fields.size() > 3 ? fields[3] : "-";
    if (enPassant != "-") enPassant[1] = enPassant[1] == '3' ? '6' : '3';
    result += " " + enPassant;
    for (size_t i = 4; i < fields.size(); ++i)
        result += " " + fields[i];
    return result;
}

// A block with the given position, search fields set up, evaluation caches
// cleared and the side to move as root side.
inline int PrepareBlock(SearchBlock& block, const std::string& fen)
{
    BuildEvalTables();
    const int side = LoadFen(block, fen);
    PrepareSearchFields(block);
    InvalidateEvalCaches(block);
    g_rootSide = side < 0 ? kWhite : side;
    return side;
}

inline void ResetEngineValues(int contempt = 0)
{
    g_drawScore[g_rootSide] = contempt;
    g_drawScore[g_rootSide ^ 1] = -contempt;
    g_sacrificePattern = false;
    g_abortSearch = false;
    g_pollCountdown = g_nodesBetweenPolls = 5000;
    g_iterationDepth = 1;
}

} // namespace skarrow::testing
