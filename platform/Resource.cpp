/*
 * Looks up embedded resource bytes by type, id and language, first inside one module's table and
 * then across an ordered chain of modules. Results are views into the tables, so a span from a
 * loaded library is valid only while that library stays open. The chain keeps a search list of
 * plain pointers and a separate list of the modules it owns, both changed under one mutex.
 */
#include "platform/Resource.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <dlfcn.h>

namespace talvorn {

std::string NumberedType(unsigned type)
{
    std::string text(1, '#');
    text += std::to_string(type);
    return text;
}

CResourceModule::CResourceModule(std::wstring name, std::span<const TalvornResourceEntry> entries)
    : m_name(std::move(name)), m_entries(entries)
{ }

std::span<const unsigned char> CResourceModule::Find(std::string_view type, uint32_t id, uint16_t language) const
{
    const TalvornResourceEntry* any = nullptr;
    for (const TalvornResourceEntry& entry : m_entries) {
        // The null test must precede the comparison, which reads through the pointer.
        if (entry.id != id || entry.type == nullptr || type != entry.type) continue;
        if (entry.language == language) return {entry.data, entry.size};
        // The first match in table order is the fallback: with entries in languages 7 and 9,
        // asking for 8 gives the one in 7.
        if (any == nullptr) any = &entry;
    }
    if (any == nullptr) return {};
    return {any->data, any->size};
}

bool CResourceModule::Contains(std::string_view type, uint32_t id) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const TalvornResourceEntry& entry) {
        return entry.id == id && entry.type != nullptr && type == entry.type;
    });
}

CResourceLibrary::CResourceLibrary(std::wstring name, std::span<const TalvornResourceEntry> entries, void* handle)
    : CResourceModule(std::move(name), entries), m_handle(handle)
{ }

CResourceLibrary::~CResourceLibrary()
{
    if (m_handle != nullptr) dlclose(m_handle);
}

std::unique_ptr<CResourceLibrary> CResourceLibrary::Load(const std::wstring& path, std::wstring& error)
{
    // RTLD_NOW makes unresolved functions fail here, with a reason from dlerror, and not at a
    // later call. RTLD_LOCAL keeps the equally named exports of several libraries out of the
    // global symbol scope.
    void* handle = dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = Utf8ToWide(reason ? reason : "cannot be loaded");
        return nullptr;
    }
    auto function =
        reinterpret_cast<TalvornResourceTableFunction>(dlsym(handle, std::string(kResourceTableExport).c_str()));
    if (function == nullptr) {
        error = L"no resource table in " + path;
        dlclose(handle);
        return nullptr;
    }
    size_t count = 0;
    const TalvornResourceEntry* entries = function(&count);
    // The constructor is private, so make_unique could not reach it. The new object takes over
    // handle and closes it in its destructor.
    return std::unique_ptr<CResourceLibrary>(
        new CResourceLibrary(path, std::span<const TalvornResourceEntry>(entries, entries ? count : 0), handle));
}

CResourceChain& CResourceChain::Program()
{
    static CResourceChain chain;
    return chain;
}

void CResourceChain::Add(const CResourceModule* module)
{
    std::lock_guard guard(m_mutex);
    // A module already listed keeps its place in the search order.
    if (module != nullptr && std::find(m_modules.begin(), m_modules.end(), module) == m_modules.end())
        m_modules.push_back(module);
}

void CResourceChain::Add(std::unique_ptr<CResourceModule> module)
{
    // This call locks m_mutex itself and releases it before the guard below. The mutex is not
    // recursive, so the guard must not be taken first.
    Add(module.get());
    std::lock_guard guard(m_mutex);
    m_owned.push_back(std::move(module));
}

void CResourceChain::Remove(const CResourceModule* module)
{
    std::lock_guard guard(m_mutex);
    // Unlisted before it is destroyed; a module added by plain pointer is only unlisted and stays
    // with its owner.
    std::erase(m_modules, module);
    std::erase_if(m_owned, [&](const auto& owned) { return owned.get() == module; });
}

void CResourceChain::Clear()
{
    std::lock_guard guard(m_mutex);
    m_modules.clear();
    m_owned.clear();
}

const CResourceModule* CResourceChain::FindModule(std::string_view type, uint32_t id) const
{
    std::lock_guard guard(m_mutex);
    for (const CResourceModule* module : m_modules)
        if (module->Contains(type, id)) return module;
    return nullptr;
}

std::span<const unsigned char> CResourceChain::Find(std::string_view type, uint32_t id) const
{
    const CResourceModule* module = FindModule(type, id);
    // The language is chosen only within the module found: an earlier module wins even when a
    // later one has the preferred language.
    return module ? module->Find(type, id, m_language) : std::span<const unsigned char>{};
}

const CResourceModule* CResourceChain::First() const
{
    std::lock_guard guard(m_mutex);
    return m_modules.empty() ? nullptr : m_modules.front();
}

size_t CResourceChain::ModuleCount() const
{
    std::lock_guard guard(m_mutex);
    return m_modules.size();
}

} // namespace talvorn
