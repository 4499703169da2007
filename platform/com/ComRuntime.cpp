/*
 * Creates COM objects from plug-in libraries found through the registry. A ProgID is turned into a
 * CLSID, the CLSID's InprocServer32 value gives the library's path, Load opens it or finds it
 * already open, and its class factory makes the object. On first load a plug-in that asks for them
 * gets the host services, a table of functions through which it posts messages and changes the
 * registry. The list of libraries is shared under m_mutex: Load takes no lock itself, so its
 * callers hold it.
 */
#include "platform/com/ComRuntime.h"

#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"

#include <dlfcn.h>
#include <filesystem>

namespace talvorn::com {

namespace {

// As a program's own folder is searched first for its libraries, a relative
// path names a plug-in of the program folder when one is there (the folder
// registers its plug-ins so, to stay movable); otherwise the system looks.
std::wstring ProgramFolderFirst(const std::wstring& path)
{
    if (path.empty() || path.front() == L'/') return path;
    const std::wstring inFolder = ResolveProgramFolderPath(path);
    std::error_code error;
    // This overload of exists does not throw: a path that cannot be examined counts as absent and
    // is left to the system's search.
    return std::filesystem::exists(WideToUtf8(inFolder), error) ? inFolder : path;
}

// Set for each thread by SetThreadMessageQueue; while it is null, posters made on the thread use
// the main queue.
thread_local CMessageQueue* t_queue = nullptr;

std::wstring Wide(const char16_t* text)
{
    std::wstring wide;
    for (; text && *text; ++text) {
        const char16_t unit = *text;
        // A surrogate pair becomes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. Reading text[1] stays within the string, as it is at worst the closing zero. A
        // surrogate without its partner is passed on unchanged.
        if (unit >= 0xD800 && unit < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[1] - 0xDC00)));
            ++text;
        } else {
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    return wide;
}

std::wstring ClassesKey(const std::wstring& path) { return std::wstring(kClassesRoot) + L"\\" + path; }

void* CreatePoster(void*, void (*deliver)(void*, uint32_t), void* context)
{
    // The queue is chosen by the thread that creates the poster, not by the one that later posts.
    // The plug-in owns the result and gives it back through DestroyPoster.
    CMessageQueue& queue = t_queue ? *t_queue : CMessageQueue::Main();
    return new CMessageTarget(queue, [deliver, context](CMessage& message) { deliver(context, message.m_id); });
}

bool Post(void* poster, uint32_t message) { return static_cast<CMessageTarget*>(poster)->PostMessage(message); }

void DestroyPoster(void* poster) { delete static_cast<CMessageTarget*>(poster); }

void SetRegistryString(void* host, const char16_t* key, const char16_t* name, const char16_t* value)
{
    // host is the registry pointer the constructor put into m_services, so the cast has to name
    // that same type.
    static_cast<CRegistry*>(host)->SetString(Wide(key), Wide(name), Wide(value));
}

void DeleteRegistryKey(void* host, const char16_t* key) { static_cast<CRegistry*>(host)->DeleteKey(Wide(key)); }

} // namespace

// One open plug-in, found again by the exact text of m_path. Load guarantees m_getClassObject and
// m_canUnloadNow; the two registration functions may be null.
struct CComRuntime::Library {
    std::wstring m_path;
    void* m_handle = nullptr;
    DllGetClassObjectFunction m_getClassObject = nullptr;
    DllCanUnloadNowFunction m_canUnloadNow = nullptr;
    DllRegisterServerFunction m_register = nullptr;
    DllRegisterServerFunction m_unregister = nullptr;
};

void SetThreadMessageQueue(CMessageQueue* queue) { t_queue = queue; }

// The services are filled in by position, so their order here must follow the members of
// HostServices.
CComRuntime::CComRuntime(CRegistry& registry)
    : m_registry(registry), m_services{sizeof(HostServices), &registry,         CreatePoster,     Post,
                                       DestroyPoster,        SetRegistryString, DeleteRegistryKey}
{ }

// Closes only the libraries that agree to be unloaded; one still in use is dropped from the list
// without dlclose.
CComRuntime::~CComRuntime() { FreeUnusedLibraries(); }

HRESULT CComRuntime::CLSIDFromProgID(const std::wstring& progId, CLSID* clsid) const
{
    // The ProgID becomes part of a key path, so a backslash in it would reach into another key.
    if (!clsid || progId.empty() || progId.find(L'\\') != std::wstring::npos) return CO_E_CLASSSTRING;
    std::wstring key = ClassesKey(progId);
    // CurVer is followed one step, and only to a ProgID that has a CLSID key; otherwise the lookup
    // stays with the name given.
    if (const auto current = m_registry.GetString(key + L"\\CurVer", L""); current && !current->empty() &&
        current->find(L'\\') == std::wstring::npos && m_registry.KeyExists(ClassesKey(*current) + L"\\CLSID"))
        key = ClassesKey(*current);
    const auto text = m_registry.GetString(key + L"\\CLSID", L"");
    const auto guid = text ? ParseGuid(*text) : std::nullopt;
    if (!guid) return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
}

bool CComRuntime::IsProgIdRegistered(const std::wstring& progId) const
{
    return !progId.empty() && m_registry.KeyExists(ClassesKey(progId));
}

HRESULT CComRuntime::Load(const std::wstring& path, Library*& library)
{
    for (const auto& loaded : m_libraries) {
        if (loaded->m_path == path) {
            library = loaded.get();
            return S_OK;
        }
    }
    // RTLD_NODELETE: a freed plug-in is forgotten and closed, but its mapping
    // stays, since libraries it pulls in (FFmpeg's codecs and theirs) are not
    // all safe to unload and would leave their global state dangling.
    void* handle = dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) return CO_E_DLLNOTFOUND;
    auto entry = std::make_unique<Library>();
    entry->m_path = path;
    entry->m_handle = handle;
    entry->m_getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    entry->m_canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
    entry->m_register = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle, "DllRegisterServer"));
    entry->m_unregister = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle, "DllUnregisterServer"));
    const auto setServices = reinterpret_cast<DllSetHostServicesFunction>(dlsym(handle, "DllSetHostServices"));
    // Both are required because CreateInstance and FreeUnusedLibraries call them without a null
    // check.
    if (!entry->m_getClassObject || !entry->m_canUnloadNow) {
        dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    // Comes before any class object or registration call, so the plug-in has its services by then.
    // It gets the address of m_services, not a copy.
    if (setServices) setServices(&m_services);
    library = entry.get();
    // Moving the pointer into the list leaves the Library where it is, so the pointer given to the
    // caller stays good until the entry is erased.
    m_libraries.push_back(std::move(entry));
    return S_OK;
}

HRESULT CComRuntime::CreateInstance(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    const std::wstring key = ClassesKey(L"CLSID\\" + FormatGuid(clsid) + L"\\InprocServer32");
    const auto path = m_registry.GetString(key, L"");
    if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
    // Held until the object is made, so FreeUnusedLibraries cannot close the library in between.
    // The mutex is not recursive: plug-in code run from here must not call back into a method that
    // locks it on the same thread.
    std::lock_guard lock(m_mutex);
    Library* library = nullptr;
    if (const HRESULT result = Load(ProgramFolderFirst(*path), library); FAILED(result)) return result;
    ComPtr<IClassFactory> factory;
    if (const HRESULT result = library->m_getClassObject(clsid, IID_IClassFactory, factory.OutVoid()); FAILED(result))
        return result;
    return factory->CreateInstance(nullptr, iid, object);
}

HRESULT CComRuntime::CreateInstanceByProgId(const std::wstring& progId, REFIID iid, void** object)
{
    // Cleared here too, since a failed ProgID lookup returns before CreateInstance would do it.
    if (object) *object = nullptr;
    CLSID clsid;
    if (const HRESULT result = CLSIDFromProgID(progId, &clsid); FAILED(result)) return result;
    return CreateInstance(clsid, iid, object);
}

void CComRuntime::FreeUnusedLibraries()
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_libraries.begin(); it != m_libraries.end();) {
        if ((*it)->m_canUnloadNow() == S_OK) {
            dlclose((*it)->m_handle);
            it = m_libraries.erase(it);
        } else {
            ++it;
        }
    }
}

size_t CComRuntime::LoadedLibraryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_libraries.size();
}

HRESULT CComRuntime::RegisterServer(const std::wstring& path, bool unregister)
{
    std::lock_guard lock(m_mutex);
    Library* library = nullptr;
    // The path goes to Load as given, without the program folder search of CreateInstance. The
    // library stays open afterwards until FreeUnusedLibraries lets it go.
    if (const HRESULT result = Load(path, library); FAILED(result)) return result;
    const DllRegisterServerFunction function = unregister ? library->m_unregister : library->m_register;
    return function ? function() : CO_E_ERRORINDLL;
}

} // namespace talvorn::com
