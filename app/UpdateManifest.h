#pragma once
// The update service's answer: UTF-8 text of "key=value" lines (LF or CRLF),
// at most 64 KiB. The keys are
//   status=available|current|busy
//   minor=N        the newest minor version of the asking major version
//   cab=https://.. where the CAB of that version is downloaded
// "minor" and "cab" are required with "available" and allowed otherwise.
// The answer is rejected whole when a key is unknown, repeated, missing or
// its value malformed, or a line is no "key=value"; empty lines are skipped.

#include <optional>
#include <string>
#include <string_view>

namespace talvorn {

inline constexpr size_t kMaxUpdateManifestSize = 64 * 1024;

enum class UpdateStatus { Available, Current, Busy };

struct CUpdateManifest {
    UpdateStatus m_status = UpdateStatus::Current;
    std::optional<int> m_minor;
    std::string m_cabUrl;
};

std::optional<CUpdateManifest> ParseUpdateManifest(std::string_view text);

// An absolute https address: "https://", a host, then printable ASCII
// without blanks, quotes or angle brackets.
bool IsHttpsUrl(std::string_view url);

} // namespace talvorn
