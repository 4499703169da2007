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

// Reads the arguments; --all-promotions only when the tool takes it. On a
// bad command line prints the usage (or what is wrong) to stderr, prefixed
// with the tool's name, and gives nothing: the tool then exits with 2.
std::optional<PerftArguments> ParsePerftArguments(int argc, const char* const* argv, const char* tool,
                                                  bool takesAllPromotions);

} // namespace talvorn
