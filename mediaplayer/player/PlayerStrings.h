#pragma once
// The media player's string table: the project name (100) and its two error
// messages (101, 103) in English (1033), German (1031), Russian (1049) and
// Spanish (3082), chosen by the user's language (LANG and friends), English
// for every other language.

#include <string>
#include <string_view>

namespace talvorn::media {

inline constexpr unsigned kStringProjectName = 100;

// The language id whose texts the player uses for the user's language.
unsigned PlayerLanguageId();
// Empty for a number the table does not hold.
std::u16string PlayerString(unsigned id, unsigned languageId);
// The message in the user's language with "%s" replaced by the last
// component of `fileName` (after the last "\" or "/"), at most 259 units.
std::u16string FormatPlayerMessage(unsigned id, std::u16string_view fileName);

} // namespace talvorn::media
