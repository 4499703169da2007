/*
 * Owns one dlopen handle and hands it on by move, so that each successful open is matched by one
 * dlclose. Failures are kept as text in m_error, which Close leaves alone and the next Open
 * clears.
 */
#include "platform/DynamicLibrary.h"

#include "platform/Utf8.h"

#include <dlfcn.h>
#include <utility>

namespace talvorn {

namespace {

std::wstring LastError()
{
    // dlerror also clears the pending error, so its text must be taken right after the failing
    // call.
    const char* text = ::dlerror();
    return text != nullptr ? Utf8ToWide(text) : std::wstring();
}

} // namespace

CDynamicLibrary::~CDynamicLibrary() { Close(); }

// Leaves the source with a null handle; otherwise both destructors would close the same library.
CDynamicLibrary::CDynamicLibrary(CDynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error))
{ }

CDynamicLibrary& CDynamicLibrary::operator=(CDynamicLibrary&& other) noexcept
{
    // Without this test, moving an object onto itself would close its library.
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool CDynamicLibrary::Open(const std::wstring& path)
{
    Close();
    m_error.clear();
    ::dlerror();
    m_handle = ::dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) m_error = LastError();
    return m_handle != nullptr;
}

void CDynamicLibrary::Close()
{
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

void* CDynamicLibrary::FindSymbol(const char* name)
{
    if (m_handle == nullptr) return nullptr;
    ::dlerror();
    void* address = ::dlsym(m_handle, name);
    if (address == nullptr) m_error = LastError();
    return address;
}

} // namespace talvorn
