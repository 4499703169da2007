// mkcab PROGRAMFOLDER OUT.cab [--sign KEY.pem] [--games-folder PATH]
//
// Packs every file of the program folder into an MSZIP CAB with the manifest
// the installer reads. The folder's registry file is not packed as a file:
// its values become the CAB's registry values, together with the program's
// games folder (default: the user's application shortcuts) and the system
// versions of a desktop installation. --sign writes OUT.cab.sig, the CAB's
// Ed25519 signature made with the private key.
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "setup/CabArchive.h"
#include "setup/CabManifest.h"
#include "setup/DetachedSignature.h"
#include "setup/InstallHooks.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace talvorn;
namespace fs = std::filesystem;

namespace {

constexpr char kUsage[] = "usage: mkcab PROGRAMFOLDER OUT.cab [--sign KEY.pem] [--games-folder PATH]\n";

int Usage() { return PrintUsage(kUsage); }

std::string RegistryText(const fs::path& folder, const std::string& gamesFolder)
{
    CRegistry registry;
    std::ifstream file(folder / WideToUtf8(kRegistryFileName), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    registry.LoadFromText(text.str());
    registry.SetString(kProgramRegistryKey, kGamesFolderValue, Utf8ToWide(gamesFolder));
    // A desktop installation counts as a system with start-menu icons and
    // with its multilingual user interface on (so the install hooks' check
    // of it has nothing to ask or report).
    registry.SetString(kVersionsKey, kAkuValue, L".5.2");
    registry.SetDword(kVersionsKey, kOsMajorValue, 5);
    registry.SetDword(kVersionsKey, kOsMinorValue, 2);
    registry.SetDword(kMuiKey, kMuiEnableValue, 1);
    return registry.SaveToText();
}

} // namespace

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("mkcab");
    ToolCommandLine line;
    if (const std::optional<int> end =
            ReadToolCommandLine(argc, argv, "mkcab", kUsage, {{"--sign", true}, {"--games-folder", true}}, line))
        return *end;
    if (line.operands.size() != 2) return Usage();
    const fs::path folder = line.operands[0];
    const std::string out = line.operands[1];
    const std::string key = line.Has("--sign") ? line.Value("--sign") : "";
    const std::string gamesFolder =
        line.Has("--games-folder") ? line.Value("--games-folder") : kUserApplicationsVariable;
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) {
        std::fprintf(stderr, "mkcab: %s is not a folder\n", folder.c_str());
        return 1;
    }

    std::vector<fs::path> files;
    const fs::path outPath = fs::weakly_canonical(out, failure);
    for (fs::recursive_directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
        if (!it->is_regular_file(failure)) continue;
        const fs::path relative = it->path().lexically_relative(folder);
        if (relative == WideToUtf8(kRegistryFileName) || fs::weakly_canonical(it->path(), failure) == outPath) continue;
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());

    CCabManifest manifest;
    std::vector<CCabEntry> entries;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string destination = files[i].generic_string();
        if (!IsSafeDestination(destination)) {
            std::fprintf(stderr, "mkcab: %s cannot be installed by that name\n", destination.c_str());
            return 1;
        }
        char name[32];
        std::snprintf(name, sizeof name, "f%05zu", i + 1);
        struct stat status { };
        stat((folder / files[i]).c_str(), &status);
        manifest.m_files.push_back({name, destination, static_cast<unsigned>(status.st_mode) & 0777});
        entries.push_back({name, (folder / files[i]).string(), {}});
        if (destination == "Setup/libSetup.so") manifest.m_setupLibrary = destination;
    }
    manifest.m_registryText = RegistryText(folder, gamesFolder);
    entries.push_back({kManifestEntryName, {}, manifest.Write()});

    std::string error;
    if (!WriteCabinet(out, entries, error) || (!key.empty() && !SignFile(key, out, out + ".sig", error))) {
        std::fprintf(stderr, "mkcab: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu files packed into %s%s\n", files.size(), out.c_str(), key.empty() ? "" : " and signed");
    return 0;
}
