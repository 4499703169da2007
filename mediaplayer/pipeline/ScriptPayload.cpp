/*
 * Converts a script command to and from its packet bytes, type first and text second; parsing
 * carries one position through both strings.
 */
#include "mediaplayer/pipeline/ScriptPayload.h"

namespace talvorn::media {
namespace {

// Reads one string from `units` starting at `position`; leaves `position`
// after its terminator (or at the end).
std::u16string ReadString(std::span<const uint8_t> bytes, size_t& position)
{
    std::u16string text;
    const size_t units = bytes.size() / 2;
    while (position < units) {
        // Built from single bytes, low one first, so host byte order and alignment do not matter:
        // 0x41 0x00 gives 0x0041.
        const auto unit = static_cast<char16_t>(bytes[2 * position] | (bytes[2 * position + 1] << 8));
        ++position;
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

// A zero unit inside the text is written as it is and would end the string early when parsed.
void AppendString(std::vector<uint8_t>& bytes, std::u16string_view text)
{
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
}

} // namespace

std::optional<ScriptCommand> ParseScriptPayload(std::span<const uint8_t> bytes)
{
    size_t position = 0;
    ScriptCommand command;
    command.m_type = ReadString(bytes, position);
    if (command.m_type.empty()) return std::nullopt;
    command.m_text = ReadString(bytes, position);
    return command;
}

std::vector<uint8_t> EncodeScriptPayload(std::u16string_view type, std::u16string_view text)
{
    std::vector<uint8_t> bytes;
    // The 2 counts the terminators: lengths 3 and 2 need 14 bytes.
    bytes.reserve((type.size() + text.size() + 2) * 2);
    AppendString(bytes, type);
    AppendString(bytes, text);
    return bytes;
}

} // namespace talvorn::media
