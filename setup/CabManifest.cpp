/*
 * Writes and parses the manifest text and holds the rules for the names, modes and variables in
 * it. Parse takes the text line by line and lets a name or destination into the result only after
 * its check, so the installer can join them to its folders. Write puts out the same form, with the
 * registry text last because Parse takes everything after that line as it stands.
 */
#include "setup/CabManifest.h"

#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace talvorn {
namespace {

constexpr std::string_view kHeader = "TalvornCab 1";

// Empty fields are kept: "a", two tabs and "b" give three fields. There is always at least one, so
// Parse may read fields[0] unchecked. The views point into the caller's text.
std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, since an empty one matches everywhere.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

// For example, 04711 becomes 0755 and 0600 becomes 0644.
unsigned InstalledFileMode(unsigned manifestMode) { return (manifestMode & 0111) != 0 ? 0755 : 0644; }

std::string UserApplicationsFolder()
{
    // GetUserDataFolder is the data home's "talvorn" folder, with the XDG
    // rules for the data home already applied.
    return (std::filesystem::path(WideToUtf8(GetUserDataFolder())).parent_path() / "applications").string();
}

bool IsSafeDestination(std::string_view destination)
{
    if (destination.empty() || destination.front() == '/') return false;
    for (const char c : destination)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7F) return false;
    size_t start = 0;
    // The "<=" catches a trailing slash: in "lib/" the second round starts at 4, the size, finds
    // an empty part and refuses. "lib/a" ends with start at 6, past its size of 5.
    while (start <= destination.size()) {
        size_t slash = destination.find('/', start);
        if (slash == std::string_view::npos) slash = destination.size();
        const std::string_view part = destination.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

// With no slash allowed, a name cannot lead out of the folder it is joined to.
bool IsSafeEntryName(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.size() > 255) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

std::wstring ExpandInstallVariables(const std::wstring& text, const std::wstring& installFolder)
{
    std::wstring expanded = text;
    ReplaceAll(expanded, Utf8ToWide(kInstallDirVariable), installFolder);
    ReplaceAll(expanded, Utf8ToWide(kUserApplicationsVariable), Utf8ToWide(UserApplicationsFolder()));
    return expanded;
}

std::string CCabManifest::Write() const
{
    std::string text(kHeader);
    text += '\n';
    if (!m_setupLibrary.empty()) text += "setup\t" + m_setupLibrary + "\n";
    for (const CManifestFile& file : m_files) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", InstalledFileMode(file.m_mode));
        text += std::string("file\t") + mode + "\t" + file.m_entryName + "\t" + file.m_destination + "\n";
    }
    text += "registry\n" + m_registryText;
    return text;
}

std::optional<CCabManifest> CCabManifest::Parse(std::string_view text, std::string& error)
{
    CCabManifest manifest;
    size_t start = 0;
    bool headerSeen = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!headerSeen) {
            if (line != kHeader) {
                error = "not a manifest of ours";
                return std::nullopt;
            }
            headerSeen = true;
            continue;
        }
        if (line.empty()) continue;
        if (line == "registry") {
            // A last line without a newline puts start one past the end, where substr would throw.
            // For the header, a newline and "registry", 21 characters, start is 22 and is brought
            // back to 21, giving an empty text.
            manifest.m_registryText = std::string(text.substr(std::min(start, text.size())));
            break;
        }
        const std::vector<std::string_view> fields = SplitTabs(line);
        // A repeated setup line replaces the earlier one, while file lines add up in order.
        if (fields[0] == "setup" && fields.size() == 2 && IsSafeDestination(fields[1])) {
            manifest.m_setupLibrary = std::string(fields[1]);
        } else if (fields[0] == "file" && fields.size() == 4 && IsSafeEntryName(fields[2]) &&
                   IsSafeDestination(fields[3]) && !fields[1].empty() && fields[1].size() <= 4 &&
                   fields[1].find_first_not_of("01234567") == std::string_view::npos) {
            CManifestFile file;
            // At most four octal digits got through the check, so the value is 07777 at most and
            // cannot overflow. The string copy gives strtoul its terminating null.
            file.m_mode =
                InstalledFileMode(static_cast<unsigned>(std::strtoul(std::string(fields[1]).c_str(), nullptr, 8)));
            file.m_entryName = std::string(fields[2]);
            file.m_destination = std::string(fields[3]);
            manifest.m_files.push_back(std::move(file));
        } else {
            error = "bad manifest line: " + std::string(line.substr(0, 200));
            return std::nullopt;
        }
    }
    // Only an empty text gets here without a header, since any first line either matches or has
    // already been refused.
    if (!headerSeen) {
        error = "empty manifest";
        return std::nullopt;
    }
    return manifest;
}

} // namespace talvorn
