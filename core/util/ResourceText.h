#pragma once
// Texts of the program's string table as the text helpers hand them out.

#include <string>
#include <vector>

namespace talvorn {

// The text of a string-table number; false and an empty text when it is missing.
bool LoadStringFromModule(unsigned id, std::wstring& text);
// A copy of the text of a string-table number, at most 254 characters.
std::wstring DuplicateResourceString(unsigned id);
// The text of a string-table number split into tokens at ";".
void SplitStringResource(unsigned id, std::vector<std::wstring>& tokens);

} // namespace talvorn
