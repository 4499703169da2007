#pragma once
// The manifest our CAB files carry beside the program's files: which CAB
// entry goes where (with its permission bits), the registry values to write
// and the setup library whose hooks run around the installation.
//
// Form (UTF-8 text, fields separated by tabs):
//   TalvornCab 1
//   setup <destination of the setup library>
//   file <octal mode> <entry name> <destination>
//   registry
//   <the rest: registry values in the registry file's form>
// Destinations are relative to the install folder, with "/" between folders.
// Registry texts may name "%InstallDir%" and "%UserApplications%" (the user's
// folder of application shortcuts), replaced when installing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

inline constexpr const char* kManifestEntryName = "_manifest.txt";
inline constexpr const char* kInstallDirVariable = "%InstallDir%";
inline constexpr const char* kUserApplicationsVariable = "%UserApplications%";

struct CManifestFile {
    std::string m_entryName;
    std::string m_destination;
    unsigned m_mode = 0644; // 0755 or 0644 once read (see InstalledFileMode)
};

// The mode a file is installed with: 0755 when the manifest gives it any
// execute bit, else 0644. Set-id, sticky and group or world write bits are
// never installed.
unsigned InstalledFileMode(unsigned manifestMode);

struct CCabManifest {
    std::vector<CManifestFile> m_files;
    std::string m_setupLibrary; // a destination; empty for none
    std::string m_registryText;

    std::string Write() const;
    // Nothing (and `error` set) when the text is not a manifest or names an
    // unsafe destination.
    static std::optional<CCabManifest> Parse(std::string_view text, std::string& error);
};

// A destination stays inside the install folder: relative, no empty, "." or
// ".." component, no backslash or control character.
bool IsSafeDestination(std::string_view destination);

// An entry name extracted into the staging folder: letters, digits, "_", "-"
// and "." only, not starting with ".".
bool IsSafeEntryName(std::string_view name);

// The user's folder of application shortcuts: $XDG_DATA_HOME/applications,
// with ~/.local/share for an unset, empty or relative $XDG_DATA_HOME.
std::string UserApplicationsFolder();

// The text with the install-time variables replaced.
std::wstring ExpandInstallVariables(const std::wstring& text, const std::wstring& installFolder);

} // namespace talvorn
