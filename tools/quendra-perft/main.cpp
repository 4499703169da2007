// quendra-perft [--all-promotions] [--divide] "<FEN>" <depth>
// Counts the legal move paths of the given depth with the Quendra engine's own
// generators and make/unmake; the count is the last line of the output.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/Perft.h"
#include "engines/quendra/PositionSetUp.h"

using namespace quendra;

int main(int argc, char** argv) {
    bool allPromotions = false;
    bool divide = false;
    const char* fen = nullptr;
    const char* depthText = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all-promotions") == 0)
            allPromotions = true;
        else if (std::strcmp(argv[i], "--divide") == 0)
            divide = true;
        else if (!fen)
            fen = argv[i];
        else if (!depthText)
            depthText = argv[i];
    }
    if (!fen || !depthText) {
        std::fprintf(stderr, "usage: quendra-perft [--all-promotions] [--divide] \"<FEN>\" <depth>\n");
        return 2;
    }
    char* end = nullptr;
    long depth = std::strtol(depthText, &end, 10);
    if (*end || depth < 0 || depth > 20) {
        std::fprintf(stderr, "quendra-perft: depth must be a number from 0 to 20\n");
        return 2;
    }
    NewGameRecord();
    if (std::strcmp(fen, "startpos") != 0) {
        // A text without both kings leaves the start position: refuse it here.
        const char* placementEnd = std::strchr(fen, ' ');
        const std::string placement(fen, placementEnd ? placementEnd : fen + std::strlen(fen));
        if (placement.find('K') == std::string::npos || placement.find('k') == std::string::npos ||
            ParsePositionText(fen) != 1) {
            std::fprintf(stderr, "quendra-perft: the position was refused\n");
            return 1;
        }
    }
    g_board.generateAllPromotions = allPromotions;

    const auto start = std::chrono::steady_clock::now();
    uint64_t nodes = 0;
    if (divide && depth >= 1) {
        const bool inCheck = KingInCheck(g_board.sideToMove);
        int info = 0;
        const int count = inCheck ? GenerateEvasions(0, 0, &info) : GenerateAllMoves(0, 0);
        for (int i = 0; i < count; ++i) {
            const EngineMove move = g_board.moveStack[g_board.listStart[0] + i].move;
            if (!IsLegalGeneratedMove(move, inCheck)) continue;
            MakeMove(move);
            const uint64_t n = Perft(static_cast<int>(depth) - 1);
            UnmakeMove();
            std::printf("%s%llu\n", MoveToText(move), static_cast<unsigned long long>(n));
            nodes += n;
        }
    } else {
        nodes = Perft(static_cast<int>(depth));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("time %.3f s, %.0f nodes/s\n", seconds, seconds > 0 ? nodes / seconds : 0.0);
    std::printf("%llu\n", static_cast<unsigned long long>(nodes));
    return 0;
}
