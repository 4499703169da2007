#pragma once
// Paths and the URLs the document viewer shows them by: "file:" URLs with
// their path in percent-encoded UTF-8, and the schemes of links.

#include <string>
#include <string_view>

namespace talvorn {

// "file://" and the absolute form of the path ("\" mapped to "/"), every byte
// of its UTF-8 form but letters, digits and "-._~/" percent-encoded.
std::wstring PathToFileUrl(std::wstring_view path);
// The path of a "file:" URL (a "#" part dropped, escapes decoded as UTF-8);
// false for any other text.
bool FileUrlToPath(std::wstring_view url, std::wstring& path);
// The scheme of a URL, lower-cased: the letters, digits, "+", "-" and "."
// before the first ":" (starting with a letter); empty when there is none.
std::wstring GetUrlScheme(std::wstring_view url);
// The schemes the URL parser knows (http, https, ftp, gopher, file, news,
// mailto, telnet); everything else is the program's own.
bool IsKnownUrlScheme(std::wstring_view scheme);
// Decodes %XX escapes as UTF-8 bytes; a bad escape stays as written.
std::wstring DecodePercentEscapes(std::wstring_view text);

} // namespace talvorn
