/*
 * Asks for the description first and the symbol text second, after refusing codes outside 0 to
 * 255.
 */
#include "widgets/GlyphItemText.h"

#include "core/chess/NagText.h"

namespace talvorn {

std::optional<std::wstring> GlyphItemText(int code)
{
    if (code < 0 || code > 255) return std::nullopt;
    std::wstring text;
    if (GetNagDescription(code, text) || GetNagText(code, text)) return text;
    return std::nullopt;
}

} // namespace talvorn
