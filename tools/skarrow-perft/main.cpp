// skarrow-perft [--divide] "<FEN>"|startpos DEPTH
// Counts the move paths of the given depth with the Skarrow engine's own
// generators and move making; the node count is the last line of the output.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/chess/Position.h"
#include "core/util/CodePage.h"
#include "engines/skarrow/BoardSetup.h"
#include "engines/skarrow/Board.h"
#include "engines/skarrow/Perft.h"
#include "tools/perft-arguments/PerftArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

namespace talvorn { }
using namespace talvorn;

namespace {

// Leaves the engine's square numbering to FileOf and RankOf: file 4 and rank 3 give "e4".
std::string SquareText(int square)
{
    return {static_cast<char>('a' + skarrow::FileOf(square)), static_cast<char>('1' + skarrow::RankOf(square))};
}

} // namespace

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("skarrow-perft");
    int exitCode = 0;
    const std::optional<PerftArguments> arguments =
        ParsePerftArguments(argc, argv, {.name = "skarrow-perft", .takesStartpos = true}, &exitCode);
    if (!arguments) return exitCode;
    const char* fen = arguments->fen.c_str();
    const int depth = arguments->depth;

    auto block = std::make_unique<skarrow::SearchBlock>();
    int side = skarrow::kWhite;
    if (std::strcmp(fen, "startpos") == 0) {
        skarrow::LoadStartPosition(*block);
    } else {
        CPosition position;
        if (!position.ReadFEN(CodePageToWide(fen, kCodePageUtf8))) {
            std::fprintf(stderr, "skarrow-perft: the FEN text could not be read\n");
            return 1;
        }
        const PositionSetup setup = position.GetSetup();
        skarrow::HostBoard host{};
        // The 64 squares are copied byte for byte, so both boards must share one square order and
        // one set of piece codes.
        std::memcpy(host.squares, setup.board, 64);
        host.sideToMove = setup.sideToMove;
        host.castling = setup.castling;
        // The file is stored one higher because 0 stands for no en passant: file 4 becomes 5, and
        // a value outside 0 to 7 becomes 0.
        host.enPassantFile = setup.enPassantFile >= 0 && setup.enPassantFile < 8 ? setup.enPassantFile + 1 : 0;
        // Gives the side to move, or a negative number when the position is refused.
        side = skarrow::ImportBoard(*block, host);
        if (side < 0) {
            std::fprintf(stderr, "skarrow-perft: the position was refused\n");
            return 1;
        }
    }
    // The count starts at ply 1, so that entry must hold the root's state before the first moves
    // are generated.
    block->plyState[1] = block->plyState[0];

    const auto start = std::chrono::steady_clock::now();
    uint64_t nodes = 0;
    // Depth 0 takes the plain count, because the divided one would ask Perft for depth -1.
    if (arguments->divide && depth >= 1) {
        skarrow::SearchMove moves[skarrow::kPlyMoveRoom];
        skarrow::SearchMove* last = skarrow::GenLegalMoves(*block, 1, side, moves);
        for (skarrow::SearchMove* move = moves; move != last; ++move) {
            skarrow::PlayMove(*block, 1, *move, side);
            // The reply is counted one ply further, for the other side (side ^ 1 swaps 0 and 1).
            // The move must then be taken back with the same ply and side before the next one is
            // played.
            const uint64_t n = skarrow::Perft(*block, 2, side ^ 1, depth - 1);
            skarrow::TakeBackMove(*block, 1, *move, side);
            const int promotion = skarrow::MovePromotion(*move);
            std::printf("%s%s%s %llu\n", SquareText(skarrow::MoveFrom(*move)).c_str(),
                        SquareText(skarrow::MoveTo(*move)).c_str(),
                        promotion ? std::string(1, " pnbrqk"[promotion]).c_str() : "",
                        static_cast<unsigned long long>(n));
            nodes += n;
        }
    } else {
        nodes = skarrow::Perft(*block, 1, side, depth);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("time %.3f s, %.0f nodes/s\n", seconds, seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0);
    std::printf("%llu\n", static_cast<unsigned long long>(nodes));
    return 0;
}
