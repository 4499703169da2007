#pragma once
// Letters a single-byte code page cannot hold, written in Latin letters the
// page does hold, so that a name in Cyrillic, Chinese or Vietnamese is stored
// as something a reader can read and a search can find, never as question
// marks. The transliteration is ICU's: Russian by the BGN/PCGN rules (the
// spelling people search with), every other script by Any-Latin, then the
// Latin letters the page lacks without their accents (Latin-ASCII); a
// modifier letter ICU keeps (the ayin of "ʿAli") becomes an apostrophe, so
// that only letters the page holds are written.

#include <string>
#include <string_view>

namespace talvorn {

// The text with every letter, combining mark and digit that the code page
// cannot hold transliterated; characters the page holds stay as they are
// (code page 1252 keeps "Müller"), as do symbols and punctuation. A UTF-8 or
// UTF-16 code page holds everything. Thread-safe.
std::wstring WriteUnheldLettersInLatin(std::wstring_view text, unsigned codePage);

} // namespace talvorn
