#pragma once
// A shared library loaded at run time. Open binds every symbol at once and
// keeps the library's symbols to itself, so that two libraries built from one
// code base can be loaded side by side. The library stays loaded until Close
// or destruction.

#include <string>

namespace talvorn {

class CDynamicLibrary {
public:
    CDynamicLibrary() = default;
    ~CDynamicLibrary();
    CDynamicLibrary(const CDynamicLibrary&) = delete;
    CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;
    CDynamicLibrary(CDynamicLibrary&& other) noexcept;
    CDynamicLibrary& operator=(CDynamicLibrary&& other) noexcept;

    // Loads the library at path (closing any held before). False when it
    // cannot be loaded; GetError then tells why.
    bool Open(const std::wstring& path);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

    // The address of an exported symbol, or null when the library lacks it
    // (GetError then tells why).
    void* FindSymbol(const char* name);
    template <class Function>
    Function FindFunction(const char* name)
    {
        return reinterpret_cast<Function>(FindSymbol(name));
    }

    // The system's text for the last failed Open or FindSymbol.
    const std::wstring& GetError() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::wstring m_error;
};

} // namespace talvorn
