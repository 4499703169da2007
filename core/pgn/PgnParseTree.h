#pragma once
// What the parser builds from PGN text: per game its tag pairs, the elements
// of its movetext and the result written after them.

#include "core/pgn/PgnToken.h"

#include <string>
#include <vector>

namespace talvorn {

struct PgnElement {
    enum Kind : uint8_t { kMove, kMoveNumber, kGlyph, kComment, kVariation };

    Kind kind = kMove;
    PgnMoveParts move;
    // The move number (negative when written with two or three dots) or the
    // glyph code.
    int32_t number = 0;
    std::wstring text;
    std::vector<PgnElement> variation;
};

struct PgnTag {
    std::wstring name;
    std::wstring value;
};

struct PgnGameTree {
    std::vector<PgnTag> tags;
    std::vector<PgnElement> elements;
    // 2 "1-0", 0 "0-1", 1 "1/2-1/2", -1 "*" or none.
    int result = -1;
};

} // namespace talvorn
