#pragma once
// The update bootstrapper: started by the program with its process id (hex),
// the downloaded CAB and its own executable, it waits until the program has
// ended, checks the CAB's signature, runs the CAB installer on it and starts
// the program again, with "/Update" when the installation succeeded; the CAB
// and its signature file are then removed. A CAB or signature that cannot be
// checked (too large, not a regular file) counts as a failed installation:
// the program is started without "/Update".

#include <string>
#include <vector>

namespace talvorn {

// Files the bootstrapper finds in its own folder (Setup/).
inline constexpr const char* kCabInstallerName = "cabinstall";
inline constexpr const char* kUpdateKeyName = "UpdateKey.pem";
inline constexpr const char* kSignatureSuffix = ".sig";
inline constexpr const char* kUpdatedFlag = "/Update";

// The arguments without the program name; `setupFolder` is the folder of the
// installer and the public key. Returns the exit code: 0, or 255 for a wrong
// command line (nothing is started then).
int RunUpdateBootstrapper(const std::vector<std::string>& arguments, const std::string& setupFolder);

} // namespace talvorn
