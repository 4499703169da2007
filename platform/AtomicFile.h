#pragma once
// Replacing a whole file so that a crash or failure never loses the old
// contents: write writes the new contents into a temporary file in the same
// folder, which is flushed to the device and renamed over the target. When
// write throws, or flushing or renaming fails, the temporary file is removed,
// the target is left as it was and the exception passes on.

#include "platform/File.h"

#include <functional>
#include <string>

namespace talvorn {

void ReplaceFileAtomically(const std::wstring& path, const std::function<void(CFile&)>& write);

} // namespace talvorn
