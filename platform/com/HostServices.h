#pragma once
// What a host hands a plug-in through its DllSetHostServices export, and the
// signatures of the exports the layer calls. Texts are UTF-16.

#include "platform/com/ComTypes.h"

namespace talvorn::com {

struct HostServices {
    uint32_t m_size; // sizeof(HostServices)
    void* m_host;
    // A poster bound to the calling thread's message queue: each posted
    // message reaches deliver(context, message) on that thread.
    void* (*m_createPoster)(void* host, void (*deliver)(void* context, uint32_t message), void* context);
    // False when the poster's thread no longer takes messages.
    bool (*m_post)(void* poster, uint32_t message);
    void (*m_destroyPoster)(void* poster);
    // The registry DllRegisterServer and DllUnregisterServer write to; an
    // empty name is a key's default value.
    void (*m_setString)(void* host, const char16_t* key, const char16_t* name, const char16_t* value);
    void (*m_deleteKey)(void* host, const char16_t* key);
};

using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllSetHostServicesFunction = void (*)(const HostServices* services);

} // namespace talvorn::com
