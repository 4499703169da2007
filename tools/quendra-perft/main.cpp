// quendra-perft [--all-promotions] [--divide] "<FEN>"|startpos <depth>
// Counts the legal move paths of the given depth with the Quendra engine's own
// generators and make/unmake; the count is the last line of the output. Built
// once per engine build, named by PERFT_TOOL_NAME.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/Perft.h"
#include "engines/quendra/PositionSetUp.h"
#include "tools/perft-arguments/PerftArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

using namespace quendra;

int main(int argc, char** argv)
{
    talvorn::CheckStandardOutputAtExit(PERFT_TOOL_NAME);
    int exitCode = 0;
    const talvorn::PerftTool tool{.name = PERFT_TOOL_NAME, .takesAllPromotions = true, .takesStartpos = true};
    const std::optional<talvorn::PerftArguments> arguments = talvorn::ParsePerftArguments(argc, argv, tool, &exitCode);
    if (!arguments) return exitCode;
    const char* fen = arguments->fen.c_str();
    const int depth = arguments->depth;
    NewGameRecord();
    if (std::strcmp(fen, "startpos") != 0) {
        // A text without both kings leaves the start position: refuse it here.
        const char* placementEnd = std::strchr(fen, ' ');
        const std::string placement(fen, placementEnd ? placementEnd : fen + std::strlen(fen));
        const bool kings = placement.find('K') != std::string::npos && placement.find('k') != std::string::npos;
        if (!kings || ParsePositionText(fen) != 1) {
            const char* reason = kings ? SetUpRefusalReason() : "a side without a king";
            std::fprintf(stderr, PERFT_TOOL_NAME ": the position was refused%s%s\n", *reason ? ": " : "", reason);
            return 1;
        }
    }
    g_board.generateAllPromotions = arguments->allPromotions;

    const auto start = std::chrono::steady_clock::now();
    uint64_t nodes = 0;
    if (arguments->divide && depth >= 1) {
        for (const auto& [move, n] : PerftDivide(depth)) {
            std::printf("%s%llu\n", MoveToText(move), static_cast<unsigned long long>(n));
            nodes += n;
        }
    } else {
        nodes = Perft(depth);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("time %.3f s, %.0f nodes/s\n", seconds, seconds > 0 ? nodes / seconds : 0.0);
    std::printf("%llu\n", static_cast<unsigned long long>(nodes));
    return 0;
}
