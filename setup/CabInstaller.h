#pragma once
// Installs one of our CAB files into an install folder: extracts it into a
// staging folder inside the install folder (its manifest first, then the
// entries the manifest names, when the file system has room for their
// declared sizes), keeps what the installation may change in a journal
// there (see InstallJournal.h), calls the setup library's Install_Init, puts
// the files in place with mode 0755 or 0644, writes the registry values and
// calls Install_Exit. A hook that refuses, or any failure, puts the folder
// and its registry file back as they were; an installation killed half-way
// is undone by the next run into the same folder, which also removes any
// staging folder left behind. Only one installation runs in a folder at a
// time. The CAB is deleted after a successful installation unless asked not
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
