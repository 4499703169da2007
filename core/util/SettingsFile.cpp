#include "core/util/SettingsFile.h"

#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/ProgramFolder.h"

namespace talvorn {

CSettingsStore& ProgramSettings()
{
    static CSettingsStore store;
    return store;
}

bool LoadSettingsFile(const std::wstring& path, CSettingsStore& store)
{
    CFile file;
    if (!file.TryOpen(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
    try {
        // A damaged file keeps the entries read before the damage.
        store.Load(file);
        return true;
    } catch (const CException&) {
        return false;
    }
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

bool LoadProgramSettings(CSettingsStore& store)
{
    const std::wstring dataFolder = GetWritableDataFolder();
    // Saves killed mid-write leave their temporary files: cleared at start.
    RemoveStaleTemporaries(dataFolder + L"/" + kSettingsFileName);
    if (LoadSettingsFile(dataFolder + L"/" + kSettingsFileName, store)) return true;
    const std::wstring programFolder = GetProgramFolder();
    return programFolder != dataFolder && LoadSettingsFile(programFolder + L"/" + kSettingsFileName, store);
}

bool SaveProgramSettings(const CSettingsStore& store)
{
    return SaveSettingsFile(GetWritableDataFolder() + L"/" + kSettingsFileName, store);
}

} // namespace talvorn
