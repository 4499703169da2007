#pragma once
// Creation of COM-like classes from plug-in libraries registered in the
// registry stand-in under HKEY_CLASSES_ROOT: ProgID (following CurVer) ->
// CLSID -> InprocServer32 -> dlopen -> DllGetClassObject -> class factory.
// Loaded plug-ins stay loaded until FreeUnusedLibraries finds that their
// DllCanUnloadNow allows it; then they are closed (their code stays mapped,
// see Load).

#include "platform/MessageTarget.h"
#include "platform/Registry.h"
#include "platform/com/HostServices.h"
#include "platform/com/Interfaces.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace talvorn::com {

inline constexpr const wchar_t* kClassesRoot = L"HKEY_CLASSES_ROOT";

// The message queue that posters made on this thread use; null restores
// the main queue.
void SetThreadMessageQueue(CMessageQueue* queue);

// The plug-ins keep the runtime's host services: release every object they
// made before the runtime ends.
class CComRuntime {
public:
    explicit CComRuntime(CRegistry& registry);
    // Unloads the plug-ins that allow it; the others stay mapped, since
    // objects of theirs may still be alive.
    ~CComRuntime();
    CComRuntime(const CComRuntime&) = delete;
    CComRuntime& operator=(const CComRuntime&) = delete;

    HRESULT CLSIDFromProgID(const std::wstring& progId, CLSID* clsid) const;
    HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** object);
    HRESULT CreateInstanceByProgId(const std::wstring& progId, REFIID iid, void** object);

    // Unloads every plug-in whose DllCanUnloadNow answers S_OK.
    void FreeUnusedLibraries();
    size_t LoadedLibraryCount() const;

    // Loads a plug-in and lets it write (or remove) its registration.
    HRESULT RegisterServer(const std::wstring& path, bool unregister = false);

    const HostServices& Services() const { return m_services; }
    bool IsProgIdRegistered(const std::wstring& progId) const;

private:
    struct Library;
    HRESULT Load(const std::wstring& path, Library*& library);

    CRegistry& m_registry;
    HostServices m_services;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Library>> m_libraries;
};

} // namespace talvorn::com
