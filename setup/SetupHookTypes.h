#pragma once
// The hook functions a setup library exports (by these names, C linkage):
//   Install_Init(parent window, first install, previously installed, install folder)
//   Install_Exit(parent window, install folder, counts of failed folders,
//                files, registry keys, registry values, shortcuts)
//   Uninstall_Init(parent window, install folder)
//   Uninstall_Exit(parent window)
// Install_Init, Uninstall_Init and Uninstall_Exit return 0 to go on;
// Install_Exit returns 0 when done and 1 to have the program removed again.
// Folders are UTF-8 paths; the parent window is null on Linux.

namespace talvorn {

using InstallInitFunction = int (*)(void* parent, int firstInstall, int previouslyInstalled, const char* installFolder);
using InstallExitFunction = int (*)(void* parent, const char* installFolder, unsigned failedFolders,
                                    unsigned failedFiles, unsigned failedRegistryKeys, unsigned failedRegistryValues,
                                    unsigned failedShortcuts);
using UninstallInitFunction = int (*)(void* parent, const char* installFolder);
using UninstallExitFunction = int (*)(void* parent);

} // namespace talvorn
