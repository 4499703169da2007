#include "databases/native/WriterMarks.h"

#include "core/util/PathHelpers.h"
#include "platform/RealPath.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include <algorithm>
#include <climits>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace talvorn {

namespace {

std::string RealHeader(const std::wstring& headerPath) { return RealPathOf(WideToUtf8(NativePath(headerPath))); }

// The path the header's attribute names; empty when none stands or it is
// longer than any path.
std::string AttributePath(const std::string& realHeader, const char* attribute)
{
    std::string value(PATH_MAX, '\0');
    const ssize_t length = ::getxattr(realHeader.c_str(), attribute, value.data(), value.size());
    if (length <= 0) return {};
    value.resize(static_cast<size_t>(length));
    return value;
}

bool SameFile(const std::string& one, const std::string& other)
{
    struct stat first { };
    struct stat second { };
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
        first.st_ino == second.st_ino;
}

} // namespace

std::wstring WriterMarkBase(const std::wstring& headerPath) { return Utf8ToWide(RealHeader(headerPath)); }

std::vector<std::wstring> LinkedMarkBases(const std::wstring& headerPath)
{
    std::vector<std::wstring> bases{WriterMarkBase(headerPath)};
    const std::wstring given = NativePath(headerPath);
    struct stat info { };
    if (::lstat(WideToUtf8(given).c_str(), &info) == 0 && S_ISLNK(info.st_mode) && given != bases.front())
        bases.push_back(given);
    return bases;
}

std::vector<std::wstring> FamilyMarkBases(const std::wstring& headerPath, const char* attribute)
{
    std::vector<std::wstring> bases = LinkedMarkBases(headerPath);
    const std::string real = RealHeader(headerPath);
    // Only another name of this very header: a copy of the file keeps the
    // attribute of the family it was copied from, whose journals are not
    // this family's.
    const std::string named = AttributePath(real, attribute);
    if (named.starts_with('/') && named.find('\0') == std::string::npos && SameFile(named, real)) {
        const std::wstring base = Utf8ToWide(named);
        if (std::find(bases.begin(), bases.end(), base) == bases.end()) bases.push_back(base);
    }
    return bases;
}

void SetUpdateAttribute(const std::wstring& headerPath, const char* attribute)
{
    const std::string real = RealHeader(headerPath);
    // No attribute (a file system without them, a full one): other names
    // of the header miss the mark, as they always did.
    if (ScopedFileCalls::Next(FileCall::SetAttribute, real) != 0) return;
    ::setxattr(real.c_str(), attribute, real.data(), real.size(), 0);
}

bool HasUpdateAttribute(const std::wstring& headerPath, const char* attribute)
{
    return ::getxattr(RealHeader(headerPath).c_str(), attribute, nullptr, 0) >= 0;
}

void ClearUpdateAttribute(const std::wstring& headerPath, const char* attribute)
{
    // One left standing only makes the next writer repair again.
    ::removexattr(RealHeader(headerPath).c_str(), attribute);
}

} // namespace talvorn
