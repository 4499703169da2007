#pragma once
// The text an annotation symbol shows in the glyph combo: its description
// (string 33000 + code) when there is one, else its symbol (32000 + code).

#include <optional>
#include <string>

namespace talvorn {

// Nothing for a code without either (or above 255).
std::optional<std::wstring> GlyphItemText(int code);

} // namespace talvorn
