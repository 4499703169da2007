#pragma once
// UTF-8 <-> wide text, used wherever text leaves or enters the process
// (file names, settings file, UTF-8 encoded data). Invalid UTF-8 bytes decode
// to U+FFFD; code points that UTF-8 cannot carry encode as U+FFFD.

#include <string>
#include <string_view>

namespace talvorn {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view bytes);

} // namespace talvorn
