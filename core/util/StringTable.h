#pragma once
// The program's string table: texts by number. Modules register their texts
// at start-up; LoadResourceString gives the text of a number from those, else
// from the string tables of the program's resource chain (the program, then
// its extension libraries), or an empty text for a number nobody has. Reads may come from any thread; the
// returned reference stays valid for the life of the program, so a number's
// text should be registered before anyone reads it.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace talvorn {

const std::wstring& LoadResourceString(unsigned id);

// The program's name, string 0xE000 of its string table: the caption of its
// windows and message boxes.
inline constexpr unsigned kStringProgramTitle = 0xE000;
const std::wstring& ProgramTitle();

// Adds texts; a number registered again takes the new text.
void RegisterString(unsigned id, std::wstring_view text);
void RegisterStrings(std::initializer_list<std::pair<unsigned, std::wstring_view>> entries);

} // namespace talvorn
