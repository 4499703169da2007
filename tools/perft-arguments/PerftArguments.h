#pragma once
// The command line of the perft tools: [--divide] [--all-promotions] "<FEN>" <depth>.

#include <optional>
#include <string>

namespace talvorn {

// What a perft tool takes beside the FEN and the depth.
struct PerftTool {
    const char* name;
    bool takesAllPromotions = false; // --all-promotions
    bool takesStartpos = false;      // the word startpos for the start position
};

struct PerftArguments {
    bool divide = false;
    bool allPromotions = false;
    std::string fen;
    int depth = 0;
};

// Reads the arguments. Gives nothing when the tool is to end with *exitCode:
// 0 after --help printed the usage, 2 after a bad command line was told on
// stderr with the tool's name.
std::optional<PerftArguments> ParsePerftArguments(int argc, const char* const* argv, const PerftTool& tool,
                                                  int* exitCode);

} // namespace talvorn
