#include "tools/perft-arguments/PerftArguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace talvorn {

std::optional<PerftArguments> ParsePerftArguments(int argc, const char* const* argv, const char* tool,
                                                  bool takesAllPromotions)
{
    PerftArguments arguments;
    const char* fen = nullptr;
    const char* depthText = nullptr;
    bool usable = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--divide") == 0)
            arguments.divide = true;
        else if (takesAllPromotions && std::strcmp(argv[i], "--all-promotions") == 0)
            arguments.allPromotions = true;
        else if (std::strncmp(argv[i], "--", 2) == 0 || (fen && depthText))
            usable = false;
        else if (!fen)
            fen = argv[i];
        else
            depthText = argv[i];
    }
    if (!usable || !fen || !depthText) {
        std::fprintf(stderr, "usage: %s %s[--divide] \"<FEN>\" <depth>\n", tool,
                     takesAllPromotions ? "[--all-promotions] " : "");
        return std::nullopt;
    }
    char* end = nullptr;
    const long depth = std::strtol(depthText, &end, 10);
    if (*depthText == '\0' || *end != '\0' || depth < 0 || depth > 20) {
        std::fprintf(stderr, "%s: depth must be a number from 0 to 20\n", tool);
        return std::nullopt;
    }
    arguments.fen = fen;
    arguments.depth = static_cast<int>(depth);
    return arguments;
}

} // namespace talvorn
