#pragma once
// What the stored comment form can hold: a text annotation is stored in its
// language's code page, and the characters of that page that stand for chess
// figurines (FigurineChars.h) read back as figurines. A character outside the
// page, or one of those reserved characters, is written as the nearest text
// the form holds ("+/-" for "±", "..." for "…", '"' for quotation marks; "?"
// when there is none), so that nothing comes back as another character.

#include <string>

namespace talvorn {

// Replaces, in place, every character the stored form of the language cannot
// hold by its nearest text; figurine characters that have a stored form stay
// (EncodeFigurineChars stores them). Returns the number of characters replaced.
int MakeStorableText(std::wstring& text, int language);

// The number of characters MakeStorableText would replace.
int CountUnstorableChars(const std::wstring& text, int language);

// The rule for a text stored in a code page without figurines (names,
// events, sites in the native name files): letters the page cannot hold are
// written in Latin letters (LatinTransliteration.h), other characters it
// cannot hold become their nearest text. Returns the number of characters the
// page could not hold; unknown, when given, gets the number of them that
// became "?" for want of any nearer text.
int MakeCodePageText(std::wstring& text, unsigned codePage, int* unknown = nullptr);

} // namespace talvorn
