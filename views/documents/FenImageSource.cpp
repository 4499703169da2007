/*
 * Splits a "fen:" source into its position, coloured squares and arrows in one pass over the
 * tokens. The first token that is not blank is taken as the FEN without a check, and the length of
 * each later one picks its parser.
 */
#include "views/documents/FenImageSource.h"

#include "core/util/TextUtilities.h"
#include "views/documents/DocumentUrl.h"

namespace talvorn {

bool ParseFenImageSource(std::wstring_view source, CFenImageSource& parsed)
{
    // Cleared before the prefix check, so a false return does not leave the caller's earlier items
    // in place.
    parsed = CFenImageSource();
    if (source.size() < 4 || !EqualsNoCase(source.substr(0, 4), L"fen:")) return false;
    std::vector<std::wstring> tokens;
    // The view may hand the source over with its blanks escaped.
    SplitIntoTokens(DecodePercentEscapes(source.substr(4)), L";,", tokens);
    bool first = true;
    for (const std::wstring& token : tokens) {
        const std::wstring trimmed = TrimWhitespace(token);
        if (trimmed.empty()) continue;
        if (first) {
            parsed.m_fen = trimmed;
            first = false;
        } else if (trimmed.size() == 3 || trimmed.size() == 4) {
            const ColouredSquare square = ParseColouredSquare(trimmed);
            if (square.colour != ColourNone) parsed.m_squares.push_back(square);
        } else if (trimmed.size() == 5 || trimmed.size() == 6) {
            const ArrowItem arrow = ParseArrow(trimmed);
            if (arrow.colour != ColourNone) parsed.m_arrows.push_back(arrow);
        }
    }
    return !parsed.m_fen.empty();
}

} // namespace talvorn
