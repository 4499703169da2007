#include "platform/RegularFile.h"

#include "platform/Utf8.h"

#include <sys/stat.h>

namespace talvorn {

bool IsOtherThanRegularFile(const std::wstring& path)
{
    const std::string native = WideToUtf8(path);
    struct stat info { };
    if (::stat(native.c_str(), &info) == 0) return !S_ISREG(info.st_mode);
    // Nothing there, or a link whose target is missing.
    return ::lstat(native.c_str(), &info) == 0;
}

void RequireRegularFileOrNothing(const std::wstring& path)
{
    if (IsOtherThanRegularFile(path)) throw CNotRegularFileException(path);
}

} // namespace talvorn
