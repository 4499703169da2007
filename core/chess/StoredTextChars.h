#pragma once
// What the stored comment form can hold: a text annotation is stored in its
// language's code page, and the characters of that page that stand for chess
// figurines (FigurineChars.h) read back as figurines. A character outside the
// page is written as names are: a letter in Latin letters ("Ł" as "L", "Жук"
// as "Zhuk"), any other character, and one of those reserved characters, as
// the nearest text the form holds ("+/-" for "±", "..." for "…", '"' for
// quotation marks; "?" when there is none), so that nothing comes back as
// another character.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace talvorn {

// Replaces, in place, every character the stored form of the language cannot
// hold by its nearest text; figurine characters that have a stored form stay
// (EncodeFigurineChars stores them). Returns the number of characters replaced.
int MakeStorableText(std::wstring& text, int language);

// The number of characters MakeStorableText would replace.
int CountUnstorableChars(const std::wstring& text, int language);

// The words (texts between blanks and line breaks) MakeStorableText changes,
// each once, with its stored form, in the order they first appear: at most
// `most` of them; more, when given, gets the number of further ones.
std::vector<std::pair<std::wstring, std::wstring>> ListUnstorableWords(const std::wstring& text, int language,
                                                                       size_t most, size_t* more = nullptr);

// The rule for a text stored in a code page without figurines (names,
// events, sites in the native name files): letters the page cannot hold are
// written in Latin letters (LatinTransliteration.h), other characters it
// cannot hold become their nearest text. Returns the number of characters the
// page could not hold; unknown, when given, gets the number of them that
// became "?" for want of any nearer text.
int MakeCodePageText(std::wstring& text, unsigned codePage, int* unknown = nullptr);

} // namespace talvorn
