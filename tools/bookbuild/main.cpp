// bookbuild OUT.vtg FILE.pgn [--plies N] [--min-games N]
//
// Builds a tree-format book from the games of a PGN file: every position of
// each game's first N plies (default 30) with the games that reached it,
// their results and the players' ratings, and the moves played from it.
// Positions and moves of fewer than --min-games games (default 1) are left
// out. Writes OUT.vtg with its .vto and .vtb files and prints
// "positions P, games G".
//
// Exit codes: 0 written, 1 the PGN file cannot be read or the book cannot be
// written, 2 bad arguments.

#include "core/pgn/MappedPgnFile.h"
#include "databases/books/PagedBookBuilder.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <cstdio>
#include <exception>
#include <limits>
#include <optional>

using namespace talvorn;

namespace {

constexpr char kUsage[] = "usage: bookbuild OUT.vtg FILE.pgn [--plies N] [--min-games N]\n";

} // namespace

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("bookbuild");
    ToolCommandLine line;
    if (const std::optional<int> end =
            ReadToolCommandLine(argc, argv, "bookbuild", kUsage, {{"--plies", true}, {"--min-games", true}}, line))
        return *end;
    if (line.operands.size() != 2) return PrintUsage(kUsage);
    PagedBookBuildOptions options;
    for (const auto& [name, text] : line.options) {
        int* target = name == "--plies" ? &options.m_maxPlies : &options.m_minGames;
        const std::optional<long long> value =
            ParseNumberArgument("bookbuild", name.c_str(), text, 0, std::numeric_limits<int>::max());
        if (!value) return kUsageExitCode;
        *target = static_cast<int>(*value);
    }
    try {
        const CMappedPgnFile input(line.operands[1]);
        CPagedBookBuilder builder(options);
        builder.AddPgnBytes(input.Bytes());
        const size_t positions = builder.Write(Utf8ToWide(line.operands[0]));
        std::printf("positions %zu, games %d\n", positions, builder.GetGameCount());
        return 0;
    } catch (const CException& failure) {
        std::fprintf(stderr, "bookbuild: %s\n", WideToUtf8(failure.GetMessageText()).c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bookbuild: %s\n", failure.what());
    }
    return 1;
}
