#pragma once
// Assessment symbol codes (numeric annotation glyphs 0-139 and the program's
// own 140-164): the variant for a side, the glyph text (string 32000 + code,
// drawn with the figurine font) and the English description (string
// 33000 + code). A text that is a single blank means none.

#include <string>

namespace talvorn {

constexpr unsigned kNagGlyphStringBase = 32000;
constexpr unsigned kNagDescriptionStringBase = 33000;

// The variant of the code for side 0 (White) or 1 (Black): in 22-139 except
// 66 and 67 the even code is White's, in 151-164 the odd one; others unchanged.
int NagForSide(int code, int side);

// False and an empty text for a code above 255. Otherwise the text from the
// string table, or the program's built-in text when the table has none; true
// when the text is not empty and does not start with a blank.
bool GetNagText(int code, std::wstring& text);
// The same for the description (no built-in fallback beyond the table).
bool GetNagDescription(int code, std::wstring& text);

// Puts the built-in glyph texts and descriptions into the string table.
void RegisterNagStrings();

} // namespace talvorn
