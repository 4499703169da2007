// perft [--divide] "<FEN>" <depth>: counts the leaves of the legal move tree;
// the total is the last line. With --divide the count below each root move
// comes first.

#include "core/chess/Perft.h"
#include "platform/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace talvorn;

int main(int argc, char** argv) {
    bool divide = false;
    const char* fen = nullptr;
    const char* depthText = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--divide") == 0)
            divide = true;
        else if (!fen)
            fen = argv[i];
        else if (!depthText)
            depthText = argv[i];
    }
    if (!fen || !depthText) {
        std::fprintf(stderr, "usage: perft [--divide] \"<FEN>\" <depth>\n");
        return 2;
    }
    char* endOfNumber = nullptr;
    const long depth = std::strtol(depthText, &endOfNumber, 10);
    if (*endOfNumber != '\0' || depth < 0 || depth > 20) {
        std::fprintf(stderr, "perft: depth must be a number from 0 to 20\n");
        return 2;
    }
    CPosition position;
    if (!position.ReadFEN(Utf8ToWide(fen))) {
        std::fprintf(stderr, "perft: cannot read the FEN text\n");
        return 1;
    }
    uint64_t total = 0;
    if (divide && depth > 0) {
        for (const auto& [move, count] : PerftDivide(position, static_cast<int>(depth))) {
            std::printf("%s: %llu\n", WideToUtf8(MoveToCoordinates(move)).c_str(),
                        static_cast<unsigned long long>(count));
            total += count;
        }
    } else {
        total = Perft(position, static_cast<int>(depth));
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}
