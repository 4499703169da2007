#pragma once
// Numbers in the dialogs' edits: 0 shows as an empty text and an empty (or
// unreadable) text reads as 0.

#include <string>
#include <string_view>

namespace talvorn {

std::wstring NumberToEditText(int value);
int NumberFromEditText(std::wstring_view text);

} // namespace talvorn
