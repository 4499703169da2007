// perft [--divide] "<FEN>" <depth>: counts the leaves of the legal move tree;
// the total is the last line. With --divide the count below each root move
// comes first. A position that cannot arise in a game (no king or several
// kings of a side, pawns on the first or last rank, the side not to move in
// check, more men than a side can have) is refused.

#include "core/chess/Perft.h"
#include "platform/Utf8.h"
#include "tools/perft-arguments/PerftArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <cstdio>
#include <string>

using namespace talvorn;

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("perft");
    int exitCode = 0;
    const std::optional<PerftArguments> arguments = ParsePerftArguments(argc, argv, {.name = "perft"}, &exitCode);
    if (!arguments) return exitCode;
    CPosition position;
    if (!position.ReadFEN(Utf8ToWide(arguments->fen))) {
        std::fprintf(stderr, "perft: cannot read the FEN text\n");
        return 1;
    }
    if (!position.IsValidSetup()) {
        std::fprintf(stderr, "perft: the position cannot arise in a game\n");
        return 1;
    }
    uint64_t total = 0;
    if (arguments->divide && arguments->depth > 0) {
        for (const auto& [move, count] : PerftDivide(position, arguments->depth)) {
            std::printf("%s: %llu\n", WideToUtf8(MoveToCoordinates(move)).c_str(),
                        static_cast<unsigned long long>(count));
            total += count;
        }
    } else {
        total = Perft(position, arguments->depth);
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}
