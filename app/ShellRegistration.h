#pragma once
// Tells the desktop about the program and its own file types: a shared
// MIME-info package for the types only this program writes, and a desktop
// entry that opens them and the existing chess PGN type. No other program's
// type is declared and no default application is changed. Files are written
// under $XDG_DATA_HOME (or ~/.local/share) only when their text changed.

#include <string>

namespace talvorn {

std::string MakeMimeInfoXml();
std::string MakeDesktopEntry(const std::string& executable);

struct CShellRegistrationResult {
    bool m_mimeWritten = false;
    bool m_desktopWritten = false;
};
// dataHome: the XDG data folder. Failures are not reported (as at start-up).
CShellRegistrationResult RegisterShellFileTypes(const std::string& dataHome, const std::string& executable);
// $XDG_DATA_HOME, else ~/.local/share.
std::string XdgDataHome();

} // namespace talvorn
