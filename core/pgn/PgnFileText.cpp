#include "core/pgn/PgnFileText.h"

#include "core/util/CodePage.h"
#include "platform/File.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace {

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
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

} // namespace

std::wstring DecodePgnBytes(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8ToWide(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16ToWide(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16ToWide(bytes.substr(2), true);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::wstring(bytes.begin(), bytes.end());
    if (IsValidUtf8(bytes))
        return Utf8ToWide(bytes);
    return CodePageToWide(bytes, GetSystemAnsiCodePage());
}

std::wstring ReadPgnFileText(const std::string& path)
{
    CFile file;
    file.Open(Utf8ToWide(path), CFile::modeRead);
    std::string bytes;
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
