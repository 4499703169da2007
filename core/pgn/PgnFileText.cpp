#include "core/pgn/PgnFileText.h"

#include "core/util/CodePage.h"
#include "platform/File.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    // ASCII runs are checked eight bytes at a time.
    while (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull)
            break;
        i += 8;
    }
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (length == 0 || i + length > n)
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// Text in a single-byte code page, by a table of its upper half.
std::wstring DecodeSingleByte(std::string_view bytes, unsigned codePage)
{
    std::string upper(128, '\0');
    for (int i = 0; i < 128; ++i)
        upper[static_cast<size_t>(i)] = static_cast<char>(0x80 + i);
    const std::wstring upperText = CodePageToWide(upper, codePage);
    const bool mapUpper = upperText.size() == 128;
    std::wstring text;
    text.reserve(bytes.size());
    // Through a small buffer: appending a block at a time is much cheaper
    // than a character at a time.
    wchar_t block[4096];
    for (size_t done = 0; done < bytes.size();) {
        const size_t n = std::min(bytes.size() - done, std::size(block));
        for (size_t i = 0; i < n; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[done + i]);
            block[i] = byte < 0x80 || !mapUpper ? static_cast<wchar_t>(byte) : upperText[byte - 0x80];
        }
        text.append(block, n);
        done += n;
    }
    return text;
}

} // namespace

std::wstring DecodePgnBytes(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8ToWide(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16ToWide(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16ToWide(bytes.substr(2), true);
    if (IsValidUtf8(bytes))
        return Utf8ToWide(bytes);
    return DecodeSingleByte(bytes, GetSystemAnsiCodePage());
}

std::wstring ReadPgnFileText(const std::string& path)
{
    CFile file;
    file.Open(Utf8ToWide(path), CFile::modeRead);
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    // A file that grew while being read: the rest in large blocks.
    constexpr size_t kBlock = 1 << 20;
    for (;;) {
        const size_t old = bytes.size();
        bytes.resize(old + kBlock);
        const size_t got = file.Read(bytes.data() + old, kBlock);
        bytes.resize(old + got);
        if (got == 0)
            break;
    }
    return DecodePgnBytes(bytes);
}
