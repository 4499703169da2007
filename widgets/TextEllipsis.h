#pragma once
// Shortening a text that has too little room by an ellipsis in its middle,
// so its start and its end (a file name's extension) stay readable.

#include <functional>
#include <string>
#include <string_view>

namespace talvorn {

// The text itself when `fits` accepts it; else the longest form with its
// middle replaced by "…" that fits, keeping a character each side at least
// (that shortest form when nothing fits).
std::wstring EllipsizeMiddle(std::wstring_view text, const std::function<bool(std::wstring_view)>& fits);

} // namespace talvorn
