// cabinstall [--nodelete] [--target FOLDER] CAB
//
// Installs one of our CAB files. Without --target the install folder is the
// program folder this installer belongs to (the parent of its Setup folder).
// Exits with 0 only when the installation succeeded; otherwise everything is
// as it was before.
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"
#include "setup/CabInstaller.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace talvorn;

int main(int argc, char** argv)
{
    CInstallRequest request;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--nodelete") {
            request.m_deleteCab = false;
        } else if (argument == "--target" && i + 1 < argc) {
            request.m_installFolder = argv[++i];
        } else if (request.m_cabPath.empty() && !argument.starts_with("--")) {
            request.m_cabPath = argument;
        } else {
            request.m_cabPath.clear();
            break;
        }
    }
    if (request.m_cabPath.empty()) {
        std::fprintf(stderr, "usage: cabinstall [--nodelete] [--target FOLDER] CAB\n");
        return 2;
    }
    if (request.m_installFolder.empty())
        request.m_installFolder = std::filesystem::path(WideToUtf8(GetProgramFolder())).parent_path().string();
    std::string error;
    if (!InstallCabinet(request, error)) {
        std::fprintf(stderr, "cabinstall: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
