/*
 * Takes paths apart and rebuilds them purely as text, without asking the file system.
 * GetFolderOfPath trims what GetDirectoryPart returns, and CollectParentFolders repeats it until
 * nothing is left. ChangeFileExtension cuts at the index FindFileExtension gives. IsInternetUrl
 * stands apart and tests the scheme first, then the host.
 */
#include "core/util/PathHelpers.h"

#include <algorithm>
#include <cwctype>

namespace talvorn {

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

} // namespace

std::wstring GetDirectoryPart(std::wstring_view path)
{
    const size_t last = path.find_last_of(L"\\/:");
    if (last == std::wstring_view::npos) return {};
    // "C:\a.txt" gives "C:", while "a/b" gives "a/" because only a backslash is dropped.
    return std::wstring(path.substr(0, path[last] == L'\\' ? last : last + 1));
}

std::wstring GetFileNamePart(std::wstring_view path)
{
    const size_t last = path.find_last_of(L"\\/");
    return std::wstring(last == std::wstring_view::npos ? path : path.substr(last + 1));
}

size_t FindFileExtension(std::wstring_view path)
{
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring_view::npos) return path.size();
    // A dot inside a folder name ("a.b/c") or before a space ("Mr. Smith") does not start an
    // extension.
    for (size_t i = dot + 1; i < path.size(); ++i) {
        if (IsSeparator(path[i]) || std::iswspace(static_cast<wint_t>(path[i]))) return path.size();
    }
    return dot + 1;
}

std::wstring ChangeFileExtension(std::wstring_view path, std::wstring_view extension)
{
    // Both "game" and "game." give path.size() here, so the character before that index has to
    // tell them apart.
    const size_t place = FindFileExtension(path);
    std::wstring result;
    // A path ending in a dot has an empty extension that is replaced.
    if (place < path.size() || (place > 0 && path[place - 1] == L'.')) {
        result.assign(path.substr(0, place));
    } else {
        result.assign(path);
        result.push_back(L'.');
    }
    result.append(extension);
    return result;
}

// Repeated calls take "C:\games\a" to "C:\games", then "C:", then an empty text.
std::wstring GetFolderOfPath(std::wstring_view path)
{
    std::wstring folder = GetDirectoryPart(path);
    while (!folder.empty() && IsSeparator(folder.back()))
        folder.pop_back();
    // "C:" keeps its colon and would not shrink: nothing is left above it.
    if (folder.size() >= path.size()) folder.clear();
    return folder;
}

void CollectParentFolders(std::wstring_view path, std::vector<std::wstring>& folders, bool includePath)
{
    std::vector<std::wstring> chain;
    if (includePath) chain.emplace_back(path);
    // This ends because each folder is strictly shorter than the path it came from.
    for (std::wstring folder = GetFolderOfPath(path); !folder.empty(); folder = GetFolderOfPath(folder))
        chain.push_back(folder);
    // The chain runs from the innermost folder outward, so it is inserted in reverse: "a/b/c" with
    // includePath puts "a", "a/b", "a/b/c" ahead of the entries already there.
    folders.insert(folders.begin(), chain.rbegin(), chain.rend());
}

std::wstring NativePath(std::wstring_view path)
{
    std::wstring native(path);
    std::replace(native.begin(), native.end(), L'\\', L'/');
    return native;
}

bool IsInternetUrl(std::wstring_view text)
{
    const size_t marker = text.find(L"://");
    if (marker == std::wstring_view::npos || marker == 0) return false;
    // All the text before "://" must equal a scheme, so a leading space or word makes the test
    // fail.
    std::wstring scheme(text.substr(0, marker));
    for (wchar_t& ch : scheme)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    static const wchar_t* const kSchemes[] = {L"http", L"https", L"ftp",    L"gopher",
                                              L"file", L"news",  L"mailto", L"telnet"};
    if (std::none_of(std::begin(kSchemes), std::end(kSchemes), [&](const wchar_t* s) { return scheme == s; }))
        return false;
    if (scheme == L"file") return true;
    const std::wstring_view rest = text.substr(marker + 3);
    const size_t hostEnd = rest.find_first_of(L"/?#");
    const std::wstring_view host = rest.substr(0, hostEnd);
    if (host.empty() || host.front() == L':' || host.front() == L'@') return false;
    return std::none_of(host.begin(), host.end(), [](wchar_t ch) { return std::iswspace(static_cast<wint_t>(ch)); });
}

} // namespace talvorn
