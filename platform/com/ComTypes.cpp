/*
 * Turns GUIDs into text and back and manages the memory behind BSTR and VARIANT values. ParseGuid
 * walks its text with one cursor that Expect and Hex advance, so the order of its calls is the
 * grammar it accepts. A BSTR pointer lies four bytes into its malloc block: SysAllocStringLen
 * makes that layout, SysStringLen and SysFreeString step back over the prefix, and VariantClear
 * goes through SysFreeString to release a held string.
 */
#include "platform/com/ComTypes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace talvorn::com {
namespace {

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `position`, moving past them.
std::optional<uint32_t> Hex(std::wstring_view text, size_t& position, int digits)
{
    uint32_t value = 0;
    for (int i = 0; i < digits; ++i, ++position) {
        const int digit = position < text.size() ? HexDigit(text[position]) : -1;
        if (digit < 0) return std::nullopt;
        // Each digit pushes the earlier ones up four bits: "4a" gives 4, then 4 * 16 + 10 = 74.
        // With at most eight digits nothing is shifted out of 32 bits.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return value;
}

bool Expect(std::wstring_view text, size_t& position, wchar_t c)
{
    if (position >= text.size() || text[position] != c) return false;
    ++position;
    return true;
}

} // namespace

std::optional<GUID> ParseGuid(std::wstring_view text)
{
    // 38 is the whole form: 32 digits, four dashes and two braces. This also rules out text after
    // the closing brace.
    if (text.size() != 38) return std::nullopt;
    GUID guid{};
    size_t at = 0;
    std::optional<uint32_t> part;
    if (!Expect(text, at, L'{') || !(part = Hex(text, at, 8))) return std::nullopt;
    guid.Data1 = *part;
    if (!Expect(text, at, L'-') || !(part = Hex(text, at, 4))) return std::nullopt;
    guid.Data2 = static_cast<uint16_t>(*part);
    if (!Expect(text, at, L'-') || !(part = Hex(text, at, 4))) return std::nullopt;
    guid.Data3 = static_cast<uint16_t>(*part);
    if (!Expect(text, at, L'-')) return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        if (i == 2 && !Expect(text, at, L'-')) return std::nullopt;
        if (!(part = Hex(text, at, 2))) return std::nullopt;
        guid.Data4[i] = static_cast<uint8_t>(*part);
    }
    if (!Expect(text, at, L'}')) return std::nullopt;
    return guid;
}

std::wstring FormatGuid(const GUID& guid)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return std::wstring(text, text + std::strlen(text));
}

BSTR SysAllocStringLen(const char16_t* text, uint32_t length)
{
    // Keeps the byte count within its 32-bit prefix: the largest accepted length, 2147483643,
    // gives 4294967286 bytes.
    if (length > (UINT32_MAX - 8) / 2) return nullptr;
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + (static_cast<size_t>(length) + 1) * 2));
    if (!block) return nullptr;
    const uint32_t bytes = length * 2;
    std::memcpy(block, &bytes, sizeof bytes);
    auto* units = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    // Null text with a length yields that many zero units rather than a failure.
    if (text)
        std::memcpy(units, text, bytes);
    else
        std::memset(units, 0, bytes);
    units[length] = 0;
    return units;
}

BSTR SysAllocString(const char16_t* text)
{
    if (!text) return nullptr;
    return SysAllocString(std::u16string_view(text));
}

void SysFreeString(BSTR text)
{
    if (text) std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

uint32_t SysStringLen(BSTR text)
{
    if (!text) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / 2;
}

void VariantInit(VARIANT* value)
{
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

void VariantClear(VARIANT* value)
{
    if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
    // Also drops the freed pointer, so a second clear frees nothing.
    VariantInit(value);
}

} // namespace talvorn::com
