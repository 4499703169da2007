/*
 * Converts between file paths and "file:" URLs and reads the scheme of a link. Encoding works on
 * the UTF-8 bytes of a path, and decoding gathers escaped bytes again before turning them into
 * characters, so a path survives the trip in both directions. The scheme reader lower-cases its
 * result, which the exact comparisons elsewhere depend on.
 */
#include "views/documents/DocumentUrl.h"

#include "core/util/CodePage.h"
#include "core/util/PathHelpers.h"

#include <array>
#include <filesystem>

namespace talvorn {
namespace {

// "/" is included so that the separators of a path stay readable; bytes from 0x80 up fail every
// test and are escaped.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/';
}

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

} // namespace

std::wstring PathToFileUrl(std::wstring_view path)
{
    std::filesystem::path native(WideToCodePage(NativePath(path), kCodePageUtf8));
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(native, error);
    const std::string bytes = (error ? native : absolute).lexically_normal().string();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::wstring url = L"file://";
    for (unsigned char c : bytes) {
        if (IsUnreserved(c)) {
            url += static_cast<wchar_t>(c);
        } else {
            url += L'%';
            url += static_cast<wchar_t>(kHex[c >> 4]);
            url += static_cast<wchar_t>(kHex[c & 15]);
        }
    }
    return url;
}

std::wstring DecodePercentEscapes(std::wstring_view text)
{
    std::string bytes;
    std::wstring result;
    // Escaped bytes are converted as a run, because one character may span several: "%C3%A9" is a
    // single "é". An ordinary character or the end of the text closes the run.
    const auto flush = [&] {
        if (bytes.empty()) return;
        result += CodePageToWide(bytes, kCodePageUtf8);
        bytes.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
            continue;
        }
        flush();
        result += text[i];
    }
    flush();
    return result;
}

bool FileUrlToPath(std::wstring_view url, std::wstring& path)
{
    if (GetUrlScheme(url) != L"file") return false;
    std::wstring_view rest = url.substr(5);
    // Cut before decoding, so that an escaped "%23" remains part of the file name.
    if (const size_t hash = rest.find(L'#'); hash != std::wstring_view::npos) rest = rest.substr(0, hash);
    // "file://host/path": only the local host (empty or "localhost") is ours.
    if (rest.starts_with(L"//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find(L'/');
        const std::wstring_view host = rest.substr(0, slash);
        if (!host.empty() && host != L"localhost") return false;
        // A host without a slash after it leaves no path, and the result is false.
        rest = slash == std::wstring_view::npos ? std::wstring_view() : rest.substr(slash);
    }
    path = DecodePercentEscapes(rest);
    return !path.empty();
}

std::wstring GetUrlScheme(std::wstring_view url)
{
    const size_t colon = url.find(L':');
    if (colon == std::wstring_view::npos || colon == 0) return {};
    std::wstring scheme;
    for (size_t i = 0; i < colon; ++i) {
        wchar_t c = url[i];
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        const bool other = (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
        // One character that can't belong to a scheme before the colon, such as a space or "/",
        // means that the text has none.
        if (!letter && (i == 0 || !other)) return {};
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        scheme += c;
    }
    return scheme;
}

bool IsKnownUrlScheme(std::wstring_view scheme)
{
    static constexpr std::array<std::wstring_view, 8> kKnown{L"http", L"https", L"ftp",    L"gopher",
                                                             L"file", L"news",  L"mailto", L"telnet"};
    for (std::wstring_view known : kKnown)
        if (scheme == known) return true;
    return false;
}

} // namespace talvorn
