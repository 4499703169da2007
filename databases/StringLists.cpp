/*
 * Collapses neighbouring repeats: a, a, b, a becomes a, b, a.
 */
#include "databases/StringLists.h"

#include <algorithm>

namespace talvorn {

void RemoveDuplicateStrings(std::vector<std::wstring>& strings)
{
    strings.erase(std::unique(strings.begin(), strings.end()), strings.end());
}

} // namespace talvorn
