#pragma once
// Installs one of our CAB files into an install folder: extracts it into a
// staging folder inside the install folder, reads its manifest, calls the
// setup library's Install_Init, puts the files in place (keeping what they
// replace), writes the registry values and calls Install_Exit. A hook that
// refuses, or any failure, puts the folder and its registry file back as they
// were. The CAB is deleted after a successful installation unless asked not
// to.

#include <string>

namespace talvorn {

struct CInstallRequest {
    std::string m_cabPath;
    std::string m_installFolder;
    bool m_deleteCab = true;
};

// True when installed; otherwise `error` says why and nothing stays changed.
bool InstallCabinet(const CInstallRequest& request, std::string& error);

} // namespace talvorn
