#include "tools/perft-arguments/PerftArguments.h"

#include "tools/tool-arguments/ToolArguments.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace talvorn {

std::optional<PerftArguments> ParsePerftArguments(int argc, const char* const* argv, const char* tool,
                                                  bool takesAllPromotions, int* exitCode)
{
    const std::string usage = std::string("usage: ") + tool + (takesAllPromotions ? " [--all-promotions]" : "") +
        " [--divide] \"<FEN>\" <depth>\n";
    *exitCode = kUsageExitCode;
    std::vector<ToolOption> options = {{"--divide"}};
    if (takesAllPromotions) options.push_back({"--all-promotions"});
    if (const std::optional<int> end = AnswerHelpOrUnknownOption(argc, argv, tool, usage.c_str(), options)) {
        *exitCode = *end;
        return std::nullopt;
    }
    PerftArguments arguments;
    const char* fen = nullptr;
    const char* depthText = nullptr;
    bool usable = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--divide") == 0)
            arguments.divide = true;
        else if (std::strcmp(argv[i], "--all-promotions") == 0)
            arguments.allPromotions = true;
        else if (fen && depthText)
            usable = false;
        else if (!fen)
            fen = argv[i];
        else
            depthText = argv[i];
    }
    if (!usable || !fen || !depthText) {
        PrintUsage(usage.c_str());
        return std::nullopt;
    }
    const std::optional<long long> depth = ParseNumberArgument(tool, "depth", depthText, 0, 20);
    if (!depth) return std::nullopt;
    arguments.fen = fen;
    arguments.depth = static_cast<int>(*depth);
    return arguments;
}

} // namespace talvorn
