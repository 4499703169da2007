// skarrow-search "<FEN>"|startpos DEPTH
// skarrow-search --bench [DEPTH]
// Searches a position to a fixed depth with the Skarrow engine and prints
// every reported line (depth, score, moves), then "bestmove MOVE nodes N".
// --bench searches a fixed list of positions from cleared tables and prints
// "Nodes searched: N" last.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/chess/Position.h"
#include "core/util/CodePage.h"
#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/TranspositionTable.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

namespace talvorn { }
using namespace talvorn;

namespace {

// Read by PrintReport; --bench clears it so that only one line for each position is printed.
bool g_printLines = true;

// Squares run up each file in turn here, unlike a numbering by ranks: 0 is a1, 1 is a2, 8 is b1,
// and 28 gives 28 / 8 = 3 and 28 % 8 = 4, so "d5".
std::string HostSquareText(int square)
{
    return {static_cast<char>('a' + square / 8), static_cast<char>('1' + square % 8)};
}

// Codes 2 to 5 add a promotion letter and the others add none. The test against 8 keeps the index
// inside the table. From 14 to 15 with code 2 gives "b7b8q".
std::string MoveText(const skarrow::EngMove& move)
{
    static const char kPromotion[8] = {0, 0, 'q', 'n', 'b', 'r', 0, 0};
    std::string text = HostSquareText(move.from) + HostSquareText(move.to);
    if (move.promotion < 8 && kPromotion[move.promotion]) text += kPromotion[move.promotion];
    return text;
}

// The engine calls this through g_reportSink while it searches. The code is tested before the
// cast, because only a kReportPv record may be read as an EngPvRecord.
void PrintReport(int code, void* record)
{
    if (code != skarrow::kReportPv || !g_printLines) return;
    const auto* pv = static_cast<const skarrow::EngPvRecord*>(record);
    // The node count comes in two halves; the high one is widened before the shift, or its bits
    // would be lost. High 1 and low 5 give 4294967301.
    std::printf("depth %d score %s %d nodes %llu pv", pv->depth, pv->scoreKind == 2 ? "mate" : "cp", pv->score,
                static_cast<unsigned long long>(pv->nodesLow | static_cast<uint64_t>(pv->nodesHigh) << 32));
    for (int i = 0; i < pv->pvCount; ++i)
        std::printf(" %s", MoveText(pv->pv[i]).c_str());
    std::printf("\n");
}

// Gives false when the FEN text cannot be read, and the record is then only partly filled and must
// not be searched. The depth is cut to 16 bits, which the range 1 to 60 checked in main fits.
bool FillThink(const char* fen, int depth, skarrow::EngThinkRecord& think)
{
    // The same record serves one position after another in --bench, so it is emptied first;
    // otherwise a startFlag set for "startpos" would stay set for the FEN that follows.
    think = skarrow::EngThinkRecord{};
    think.header.size = sizeof(think);
    think.searchMode = 2;
    think.depth = static_cast<uint16_t>(depth);
    think.goKind = 1;
    think.multiPv = 1;
    think.movesToGo = 32767;
    if (std::strcmp(fen, "startpos") == 0) {
        // The flag stands in for the board, so the board, side and castling fields stay zero.
        think.startFlag = 1;
        return true;
    }
    CPosition position;
    if (!position.ReadFEN(CodePageToWide(fen, kCodePageUtf8))) return false;
    const PositionSetup setup = position.GetSetup();
    std::memcpy(think.board, setup.board, 64);
    think.side = static_cast<uint8_t>(setup.sideToMove);
    think.castling = static_cast<uint8_t>(setup.castling);
    // One higher than the file, with 0 for none: the g file, 6, is stored as 7.
    think.enPassantFile =
        static_cast<uint8_t>(setup.enPassantFile >= 0 && setup.enPassantFile < 8 ? setup.enPassantFile + 1 : 0);
    return true;
}

// Reads the line kept by the last search, whose first move stands at index 1. A path that ends
// before ply 1, or a zero move there, gives "(none)". Call it before savedPv is reset or the
// engine's memory is freed.
std::string BestMoveText()
{
    const skarrow::PvPath& path = skarrow::g_search.savedPv;
    if (path.lastPly < 1 || !path.path[1]) return "(none)";
    return MoveText(skarrow::ToEngMove(path.path[1]));
}

// The total of --bench is the sum over this list, so a changed, added or removed entry changes it;
// totals compare only for the same list and the same depth.
const char* const kBenchPositions[] = {
    "startpos",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "2r3k1/pp3ppp/8/3Q4/8/8/PPP2PPP/6K1 b - - 0 1",
};

} // namespace

int main(int argc, char** argv)
{
    talvorn::CheckStandardOutputAtExit("skarrow-search");
    constexpr char kUsage[] = "usage: skarrow-search \"<FEN>\"|startpos DEPTH | skarrow-search --bench [DEPTH]\n";
    talvorn::ToolCommandLine line;
    if (const std::optional<int> end =
            talvorn::ReadToolCommandLine(argc, argv, "skarrow-search", kUsage, {{"--bench"}}, line))
        return *end;
    const std::vector<const char*>& words = line.operands;
    const bool bench = line.Has("--bench");
    // With --bench the only operand is the depth; otherwise the position comes first and the depth
    // second. A position without a depth passes here and gets its own message below.
    if (words.size() > (bench ? 1u : 2u) || (!bench && words.empty())) return talvorn::PrintUsage(kUsage);
    const char* depthText = bench ? (words.empty() ? "8" : words[0]) : (words.size() > 1 ? words[1] : nullptr);
    if (!depthText) {
        std::fprintf(stderr, "skarrow-search: a depth is needed\n");
        return 2;
    }
    // ParseNumberArgument has already told the user what was wrong, so only the exit code is left
    // to give.
    const std::optional<long long> depth = talvorn::ParseNumberArgument("skarrow-search", "depth", depthText, 1, 60);
    if (!depth) return talvorn::kUsageExitCode;
    // Done after the command line is accepted, so that a usage error allocates nothing. From here
    // on, each way out of main frees the engine's memory first.
    if (!skarrow::PrepareEngine(skarrow::MallocMemory(), 16 * 1024)) {
        std::fprintf(stderr, "skarrow-search: no memory for the engine\n");
        return 1;
    }
    // Must be set before RunThink, since the lines are reported during the search.
    skarrow::g_reportSink = &PrintReport;
    static skarrow::EngThinkRecord think;
    const auto start = std::chrono::steady_clock::now();
    uint64_t total = 0;
    if (bench) {
        g_printLines = false;
        for (const char* fen : kBenchPositions) {
            // What one search leaves in the hash tables, the killer moves, the saved line and the
            // sacrifice flag would sway the next one, so these are reset before each position and
            // its node count does not hang on its place in the list.
            skarrow::ResetHashTables();
            std::memset(skarrow::MainBlock().killer, 0, sizeof(skarrow::MainBlock().killer));
            skarrow::g_search.savedPv = skarrow::PvPath{};
            skarrow::g_search.previousSacrificePattern = false;
            FillThink(fen, static_cast<int>(*depth), think);
            skarrow::RunThink(think);
            std::printf("%s: bestmove %s nodes %llu\n", fen, BestMoveText().c_str(),
                        static_cast<unsigned long long>(skarrow::MainBlock().nodeCount));
            // Adding up is right only as long as nodeCount covers the latest search alone.
            total += skarrow::MainBlock().nodeCount;
        }
    } else {
        if (!FillThink(words[0], static_cast<int>(*depth), think)) {
            std::fprintf(stderr, "skarrow-search: the FEN text could not be read\n");
            skarrow::FreeEngineMemory();
            return 1;
        }
        skarrow::RunThink(think);
        total = skarrow::MainBlock().nodeCount;
    }
    // In a bench run the time also covers the clearing of the tables between positions.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("time %.3f s, %.0f nodes/s\n", seconds, seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
    if (bench)
        std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total));
    else
        std::printf("bestmove %s nodes %llu\n", BestMoveText().c_str(), static_cast<unsigned long long>(total));
    // Comes last because BestMoveText and the node counts above still read the engine's data.
    skarrow::FreeEngineMemory();
    return 0;
}
