/*
 * Turns a perft tool's command line into a PerftArguments, with the usage text and the options
 * fitted to what the tool takes. The exit code is set to the usage error in advance, so it has a
 * meaning only when nothing is returned.
 */
#include "tools/perft-arguments/PerftArguments.h"

#include "tools/tool-arguments/ToolArguments.h"

#include <cstdio>
#include <string>
#include <vector>

namespace talvorn {

std::optional<PerftArguments> ParsePerftArguments(int argc, const char* const* argv, const PerftTool& tool,
                                                  int* exitCode)
{
    // Startpos changes only this text; the word itself comes back in fen for the caller to handle.
    const std::string usage = std::string("usage: ") + tool.name +
        (tool.takesAllPromotions ? " [--all-promotions]" : "") + " [--divide] \"<FEN>\"" +
        (tool.takesStartpos ? "|startpos" : "") + " <depth>\n";
    *exitCode = kUsageExitCode;
    std::vector<ToolOption> options = {{"--divide"}};
    if (tool.takesAllPromotions) options.push_back({"--all-promotions"});
    ToolCommandLine line;
    // Replaces the preset code, since asking for help is not an error.
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, tool.name, usage.c_str(), options, line)) {
        *exitCode = *end;
        return std::nullopt;
    }
    if (line.operands.size() != 2) {
        PrintUsage(usage.c_str());
        return std::nullopt;
    }
    const std::optional<long long> depth = ParseNumberArgument(tool.name, "depth", line.operands[1], 0, 20);
    if (!depth) return std::nullopt;
    PerftArguments arguments;
    arguments.divide = line.Has("--divide");
    arguments.allPromotions = line.Has("--all-promotions");
    arguments.fen = line.operands[0];
    arguments.depth = static_cast<int>(*depth);
    return arguments;
}

} // namespace talvorn
