#pragma once
// The payload of a script packet: the command type and the command text as
// UTF-16 LE, each ended by a zero character. The text is handed on as UTF-16
// unchanged, since it leaves the player again as a UTF-16 string.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn::media {

struct ScriptCommand {
    std::u16string m_type;
    std::u16string m_text;
};

// Reads within the packet only: a missing terminator ends a string at the
// packet's end, an odd last byte is ignored. Nothing when the type is empty.
std::optional<ScriptCommand> ParseScriptPayload(std::span<const uint8_t> bytes);

std::vector<uint8_t> EncodeScriptPayload(std::u16string_view type, std::u16string_view text);

} // namespace talvorn::media
