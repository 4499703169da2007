#pragma once
// Pieces of paths and file names. Stored paths may use "\" as the device did;
// these helpers treat "\" and "/" alike by the rules below, and NativePath
// turns a stored path into the form the file system takes.

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

// The text up to the last backslash, slash or colon; a backslash there is
// left out, a slash or colon kept. Empty when the path has none of them.
std::wstring GetDirectoryPart(std::wstring_view path);
// The text after the last backslash or slash: the whole path when there is
// none, empty when the path ends in one.
std::wstring GetFileNamePart(std::wstring_view path);
// The index just after the last dot when no backslash, slash or white space
// follows that dot; else path.size() (an empty extension).
size_t FindFileExtension(std::wstring_view path);
// The path with its extension replaced by extension (given without a dot), or
// with "." and the extension appended when it has none.
std::wstring ChangeFileExtension(std::wstring_view path, std::wstring_view extension);
// The folder of a path as GetDirectoryPart gives it, without trailing
// separators; always shorter than the path, empty when nothing is left.
std::wstring GetFolderOfPath(std::wstring_view path);
// Inserts at the front of folders the path itself (with includePath) and each
// of its parent folders, so that they run from the outermost folder to the
// innermost (the path last).
void CollectParentFolders(std::wstring_view path, std::vector<std::wstring>& folders, bool includePath);

// A stored path in the file system's form: every "\" becomes "/".
std::wstring NativePath(std::wstring_view path);

// True for a text that names an internet resource: a known scheme (http,
// https, ftp, gopher, file, news, mailto, telnet) followed by "://" and, except for
// file URLs, a host.
bool IsInternetUrl(std::wstring_view text);

} // namespace talvorn
