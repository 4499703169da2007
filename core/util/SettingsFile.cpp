#include "core/util/SettingsFile.h"

#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace talvorn {

CSettingsStore& ProgramSettings()
{
    static CSettingsStore store;
    return store;
}

SettingsFileRead ReadSettingsFile(const std::wstring& path, CSettingsStore& store)
{
    if (IsOtherThanRegularFile(path)) return SettingsFileRead::NotRegular;
    CFile file;
    int error = 0;
    if (!file.TryOpen(path, CFile::modeRead | CFile::shareDenyWrite, &error))
        return error == ENOENT ? SettingsFileRead::Missing : SettingsFileRead::Unreadable;
    try {
        // A damaged file keeps the entries read before the damage.
        return store.Load(file) ? SettingsFileRead::Read : SettingsFileRead::Damaged;
    } catch (const CException&) {
        return SettingsFileRead::Unreadable;
    }
}

bool LoadSettingsFile(const std::wstring& path, CSettingsStore& store)
{
    const SettingsFileRead read = ReadSettingsFile(path, store);
    return read == SettingsFileRead::Read || read == SettingsFileRead::Damaged;
}

bool SaveSettingsFile(const std::wstring& path, const CSettingsStore& store)
{
    try {
        ReplaceFileAtomically(path, [&](CFile& file) { store.Save(file); });
        return true;
    } catch (const CException&) {
        return false;
    }
}

namespace {

// The window's line about a settings file that was there but not read whole.
std::wstring SettingsNotice(SettingsFileRead read)
{
    const std::wstring file = std::wstring(L"The settings file ") + kSettingsFileName;
    switch (read) {
    case SettingsFileRead::Damaged:
        return file + L" is damaged: the settings read before the damage are kept, the others are the defaults.";
    case SettingsFileRead::NotRegular:
        return file + L" is not a regular file: it was not read, and the settings are not saved there.";
    case SettingsFileRead::Unreadable: return file + L" could not be read: the settings start from the defaults.";
    case SettingsFileRead::Read:
    case SettingsFileRead::Missing: break;
    }
    return {};
}

// The program folder's settings file is the installation's when the
// folder's owner made it. One another user left there (a writer of a folder
// open to others) is that user's, not every user's.
bool IsInstalledSettingsFile(const std::wstring& folder, const std::wstring& path)
{
    struct stat file { };
    struct stat owner { };
    if (::lstat(WideToUtf8(path).c_str(), &file) != 0) return true; // missing: as such
    return ::stat(WideToUtf8(folder).c_str(), &owner) == 0 && file.st_uid == owner.st_uid;
}

} // namespace

bool LoadProgramSettings(CSettingsStore& store, std::wstring* notice)
{
    const std::wstring dataFolder = GetWritableDataFolder();
    // Saves killed mid-write leave their temporary files: cleared at start.
    RemoveStaleTemporaries(dataFolder + L"/" + kSettingsFileName);
    std::vector<std::wstring> paths{dataFolder + L"/" + kSettingsFileName};
    if (const std::wstring programFolder = GetProgramFolder(); programFolder != dataFolder) {
        const std::wstring installed = programFolder + L"/" + kSettingsFileName;
        if (IsInstalledSettingsFile(programFolder, installed)) paths.push_back(installed);
    }
    for (const std::wstring& path : paths) {
        const SettingsFileRead read = ReadSettingsFile(path, store);
        if (read != SettingsFileRead::Read && read != SettingsFileRead::Missing) {
            std::fprintf(stderr, "talvorn: %s: %s\n", WideToUtf8(path).c_str(),
                         WideToUtf8(SettingsNotice(read)).c_str());
            if (notice != nullptr && notice->empty()) *notice = SettingsNotice(read);
        }
        if (read == SettingsFileRead::Read || read == SettingsFileRead::Damaged) return true;
    }
    return false;
}

bool SaveProgramSettings(const CSettingsStore& store)
{
    return SaveSettingsFile(GetWritableDataFolder() + L"/" + kSettingsFileName, store);
}

} // namespace talvorn
