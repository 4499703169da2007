#pragma once
// Texts compared without case by a search (names, events, sites), folded by
// Unicode's rules through ICU: compatibility forms and case fold alike
// (NFKC_Casefold: "Σ", "σ" and "ς" are one letter, so are "Ά" and "ά", "Ș"
// and "ș", "Ễ" and "ễ", the Armenian capitals and small letters, "ß" and
// "ss"). The Turkish dotted and dotless i fold with the Latin i, so that a
// name typed with either finds the other, as in a native database, where both
// are written "i".

#include <string>
#include <string_view>

namespace talvorn {

// The folded form of the text. Thread-safe.
std::wstring FoldForSearch(std::wstring_view text);

// True when the folded text begins with the folded prefix.
bool StartsWithFolded(std::wstring_view text, std::wstring_view prefix);

} // namespace talvorn
