#pragma once
// The command line of the diagram tool.

#include "platform/ui/ColorRef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvorn::diagram {

struct CDiagramOptions {
    std::wstring m_fen;
    int m_size = 0;
    std::string m_output;
    bool m_flipped = false;
    std::optional<int> m_board; // -1: plain board; unset: the first texture
    int m_pieces = 0;
    std::vector<uint8_t> m_arrowMoves; // three bytes an arrow
    std::vector<COLORREF> m_arrowColours;
    COLORREF m_squares[64] = {};
};

// A colour by name (red, green, blue, yellow, orange, ...) or as RRGGBB.
std::optional<COLORREF> ParseColour(const std::string& text);
// A square such as "e4"; nothing when malformed.
std::optional<int> ParseSquare(const std::string& text);
// Nothing (and `error` set) when the arguments are malformed. "--" ends the
// options: every later word is a positional argument.
std::optional<CDiagramOptions> ParseArguments(const std::vector<std::string>& args, std::string& error);

} // namespace talvorn::diagram
