/*
 * Loads libcurl at run time and hands out a table of its functions. The first call of
 * OpenCurlLibrary does the whole work through OpenOnce; later calls read the stored outcome, be it
 * the table or the error text.
 */
#include "app/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace talvorn {

namespace {

// Function is deduced from the table's field, so the pointer gets the type curl's header declares;
// only the name string has to be matched by hand.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

struct COpened {
    CCurlLibrary m_functions;
    bool m_ready = false;
    std::string m_error;
};

COpened OpenOnce()
{
    COpened opened;
    // Never closed: libcurl cannot be unloaded safely once initialised.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror may return null, which must not be appended to a std::string.
        const char* reason = dlerror();
        opened.m_error = std::string("libcurl could not be loaded: ") + (reason != nullptr ? reason : "unknown");
        return opened;
    }
    CCurlLibrary& f = opened.m_functions;
    if (!Resolve(library, "curl_global_init", f.m_globalInit) || !Resolve(library, "curl_easy_init", f.m_easyInit) ||
        !Resolve(library, "curl_easy_cleanup", f.m_easyCleanup) ||
        !Resolve(library, "curl_easy_setopt", f.m_easySetopt) ||
        !Resolve(library, "curl_easy_perform", f.m_easyPerform) ||
        !Resolve(library, "curl_easy_getinfo", f.m_easyGetinfo) ||
        !Resolve(library, "curl_easy_strerror", f.m_easyStrerror)) {
        opened.m_error = "libcurl lacks a function the program uses";
        return opened;
    }
    // The global initialisation has to succeed before the table is handed out for transfers.
    if (f.m_globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        opened.m_error = "libcurl could not be initialised";
        return opened;
    }
    opened.m_ready = true;
    return opened;
}

} // namespace

const CCurlLibrary* OpenCurlLibrary(std::string* error)
{
    static std::once_flag once;
    static COpened opened;
    // A failed opening returns normally, so call_once counts it as done: later callers get the
    // same error without a new attempt.
    std::call_once(once, [] { opened = OpenOnce(); });
    if (!opened.m_ready) {
        if (error != nullptr) *error = opened.m_error;
        return nullptr;
    }
    return &opened.m_functions;
}

} // namespace talvorn
