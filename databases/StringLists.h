#pragma once
// Helpers for lists of strings.

#include <string>
#include <vector>

namespace talvorn {

// Keeps a string only when it differs (case-sensitively) from the last one
// kept; on a sorted list this leaves each distinct string once.
void RemoveDuplicateStrings(std::vector<std::wstring>& strings);

} // namespace talvorn
