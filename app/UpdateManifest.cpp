/*
 * Turns the update service's answer into a CUpdateManifest, or into nothing as soon as one line is
 * unacceptable. ParseUpdateManifest cuts the text into lines and passes the values to ParseStatus,
 * ParseMinor and IsHttpsUrl. Which keys must be present is checked after the last line, so they
 * may come in any order.
 */
#include "app/UpdateManifest.h"

#include <charconv>

namespace talvorn {
namespace {

constexpr size_t kMaxUrlLength = 2048;

std::optional<int> ParseMinor(std::string_view text)
{
    // Nine digits give at most 999999999, which fits a 32-bit int, so the conversion below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<UpdateStatus> ParseStatus(std::string_view text)
{
    if (text == "available") return UpdateStatus::Available;
    if (text == "current") return UpdateStatus::Current;
    if (text == "busy") return UpdateStatus::Busy;
    return std::nullopt;
}

} // namespace

bool IsHttpsUrl(std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    if (url.size() > kMaxUrlLength || url.substr(0, scheme.size()) != scheme) return false;
    const std::string_view rest = url.substr(scheme.size());
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
    for (char c : rest) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') return false;
    }
    return true;
}

std::optional<CUpdateManifest> ParseUpdateManifest(std::string_view text)
{
    if (text.size() > kMaxUpdateManifestSize) return std::nullopt;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::optional<UpdateStatus> status;
    std::optional<int> minor;
    std::optional<std::string_view> cab;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Without a final line feed, end is npos and substr takes the whole rest, so the last line
        // needs no terminator.
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "status") {
            if (status) return std::nullopt;
            status = ParseStatus(value);
            if (!status) return std::nullopt;
        } else if (key == "minor") {
            if (minor) return std::nullopt;
            minor = ParseMinor(value);
            if (!minor) return std::nullopt;
        } else if (key == "cab") {
            if (cab || !IsHttpsUrl(value)) return std::nullopt;
            // This view points into the caller's text; the address is copied only when the
            // manifest is filled.
            cab = value;
        } else {
            return std::nullopt;
        }
    }
    if (!status) return std::nullopt;
    if (*status == UpdateStatus::Available && (!minor || !cab)) return std::nullopt;

    CUpdateManifest manifest;
    manifest.m_status = *status;
    manifest.m_minor = minor;
    if (cab) manifest.m_cabUrl = std::string(*cab);
    return manifest;
}

} // namespace talvorn
