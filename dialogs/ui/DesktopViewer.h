#pragma once
// Opens a document or address with the desktop's viewer (xdg-open), given
// as one argument without a shell, without waiting for it.

#include <string>

namespace talvorn {

void OpenInDesktopViewer(const std::wstring& target);

} // namespace talvorn
