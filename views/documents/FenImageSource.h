#pragma once
// The "fen:" image sources of chess documents: a FEN and, after it, coloured
// squares ("Ge4") and arrows ("Re2e4") in the forms of the comment commands,
// separated by ";" or ",".

#include "core/chess/ColourCodes.h"

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct CFenImageSource {
    std::wstring m_fen;
    std::vector<ColouredSquare> m_squares;
    std::vector<ArrowItem> m_arrows;
};

// False when the source does not start with "fen:" (any case) or holds no
// FEN. Tokens of 3 or 4 characters are squares, of 5 or 6 arrows; others
// and unreadable items are ignored.
bool ParseFenImageSource(std::wstring_view source, CFenImageSource& parsed);

} // namespace talvorn
