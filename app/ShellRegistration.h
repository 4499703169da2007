#pragma once
// Tells the desktop about the program and its own file types: a shared
// MIME-info package for the types only this program writes, and a desktop
// entry that claims exactly the types the program opens when a file is named
// to it (its own, PGN and WMA). No other program's type is declared and no
// default application is changed. The program's icon goes with the entry,
// into the desktop's icon theme folder. Files are written under
// $XDG_DATA_HOME (or ~/.local/share) only when their text changed.

#include <string>
#include <vector>

namespace talvorn {

std::string MakeMimeInfoXml();
// The extensions of every type the desktop entry claims, in lower case.
std::vector<std::string> ClaimedFileExtensions();
// True when the user's MIME database (compiled in mimeFolder) lists every
// type the MIME-info package declares.
bool MimeDatabaseKnowsOwnTypes(const std::string& mimeFolder);
// The name the desktop entry gives its icon, and where the icon is written.
inline constexpr const char* kDesktopIconName = "talvorn";
inline constexpr const char* kDesktopIconPath = "icons/hicolor/48x48/apps/talvorn.png";
// withIcon: the entry names the program's icon.
std::string MakeDesktopEntry(const std::string& executable, bool withIcon);

struct CShellRegistrationResult {
    bool m_mimeWritten = false;
    bool m_mimeDatabaseUpdated = false; // update-mime-database was run
    bool m_desktopWritten = false;
    bool m_iconWritten = false;
};
// dataHome: the XDG data folder; iconPng: the program's 48-pixel icon as PNG
// bytes (empty: no icon). Failures are not reported (as at start-up).
CShellRegistrationResult RegisterShellFileTypes(const std::string& dataHome, const std::string& executable,
                                                const std::string& iconPng);
// $XDG_DATA_HOME, else ~/.local/share.
std::string XdgDataHome();

} // namespace talvorn
