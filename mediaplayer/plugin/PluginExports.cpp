// The exports of libKVMediaPlayer.so: the class factory of KVPlayer, the
// unload check, registration and the host's services.

#include "core/util/CodePage.h"
#include "mediaplayer/player/KVPlayer.h"
#include "mediaplayer/player/ModuleState.h"
#include "mediaplayer/plugin/Registration.h"
#include "platform/Utf8.h"

#include <dlfcn.h>

namespace talvorn::media::plugin {

using namespace com;

namespace {

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// One factory for the library's life; its references lock the library.
class CPlayerFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // On success the caller holds a reference and has to release it, which also gives up one
        // lock on the library.
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override
    {
        LockModule();
        // The returned numbers are nominal. The factory is a static object that Release never
        // destroys; the real count is the module's.
        return 2;
    }
    ULONG Release() override
    {
        UnlockModule();
        return 1;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        // Cleared first, so the caller finds null even when aggregation is refused or creation
        // throws.
        if (object) *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // No exception leaves the library.
        try {
            return CKVPlayer::Create(iid, object);
        } catch (const std::exception&) {
            // A caught exception of any standard kind is reported as lack of memory.
            return E_OUTOFMEMORY;
        }
    }
    HRESULT LockServer(BOOL lock) override
    {
        // Shares its counter with the factory's references, so each lock must be matched by one
        // unlock before the library can be unloaded.
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

CPlayerFactory g_factory;

// Asks the loader which file contains this very function, which gives the path of the library and
// not of the host program. An empty result makes DllRegisterServer fail.
std::u16string ModulePath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname) return {};
    return WideToUtf16Units(Utf8ToWide(info.dli_fname));
}

} // namespace

} // namespace talvorn::media::plugin

using namespace talvorn;
using namespace talvorn::com;

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != media::CLSID_KVPlayer) return CLASS_E_CLASSNOTAVAILABLE;
    // QueryInterface takes the reference for the caller, so the library counts as in use from here
    // on.
    return media::plugin::g_factory.QueryInterface(iid, object);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // S_FALSE tells the host to keep the library loaded while factory references or server locks
    // are outstanding.
    return media::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) void DllSetHostServices(const HostServices* services)
{
    media::SetHostServices(services);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    // The registry is reached through the host's table, so DllSetHostServices has to be called
    // before registering or unregistering.
    const HostServices* services = media::GetHostServices();
    if (!services) return SELFREG_E_CLASS;
    const std::u16string path = media::plugin::ModulePath();
    return path.empty() ? SELFREG_E_CLASS : media::plugin::RegisterPlayer(*services, path);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    const HostServices* services = media::GetHostServices();
    return services ? media::plugin::UnregisterPlayer(*services) : SELFREG_E_CLASS;
}
