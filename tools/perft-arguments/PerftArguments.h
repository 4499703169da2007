#pragma once
// The command line of the perft tools: [--divide] [--all-promotions] "<FEN>" <depth>.

#include <optional>
#include <string>

namespace talvorn {

struct PerftArguments {
    bool divide = false;
    bool allPromotions = false;
    std::string fen;
    int depth = 0;
};

// Reads the arguments; --all-promotions only when the tool takes it. Gives
// nothing when the tool is to end with *exitCode: 0 after --help printed the
// usage, 2 after a bad command line was told on stderr with the tool's name.
std::optional<PerftArguments> ParsePerftArguments(int argc, const char* const* argv, const char* tool,
                                                  bool takesAllPromotions, int* exitCode);

} // namespace talvorn
