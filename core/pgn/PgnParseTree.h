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
    // The move number (negative when written with two or three dots), the
    // glyph code, or the index of a comment's text or a variation's elements
    // in the game's tables. Comments and variations are few, so they are kept
    // apart and every element stays small.
    int32_t number = 0;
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
    std::vector<std::wstring> comments;
    std::vector<std::vector<PgnElement>> variations;

    const std::wstring& Text(const PgnElement& comment) const { return comments[static_cast<size_t>(comment.number)]; }
    const std::vector<PgnElement>& Variation(const PgnElement& variation) const
    {
        return variations[static_cast<size_t>(variation.number)];
    }
};

} // namespace talvorn
