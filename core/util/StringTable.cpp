#include "core/util/StringTable.h"

#include "platform/ResourceReaders.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace talvorn {

namespace {

struct StringTable {
    std::shared_mutex lock;
    // Node-based: references to texts survive later insertions.
    std::unordered_map<unsigned, std::wstring> texts;
};

StringTable& Table()
{
    static StringTable table;
    return table;
}

} // namespace

const std::wstring& LoadResourceString(unsigned id)
{
    static const std::wstring empty;
    StringTable& table = Table();
    {
        std::shared_lock guard(table.lock);
        const auto found = table.texts.find(id);
        if (found != table.texts.end()) return found->second;
    }
    // Not registered: the string tables of the program's resource modules
    // hold it, or nobody does. Found texts are kept so the reference lasts.
    std::optional<std::wstring> text = talvorn::FindResourceString(talvorn::CResourceChain::Program(), id);
    if (!text) return empty;
    std::unique_lock guard(table.lock);
    return table.texts.try_emplace(id, std::move(*text)).first->second;
}

const std::wstring& ProgramTitle() { return LoadResourceString(kStringProgramTitle); }

void RegisterString(unsigned id, std::wstring_view text)
{
    StringTable& table = Table();
    std::unique_lock guard(table.lock);
    table.texts[id] = std::wstring(text);
}

void RegisterStrings(std::initializer_list<std::pair<unsigned, std::wstring_view>> entries)
{
    StringTable& table = Table();
    std::unique_lock guard(table.lock);
    for (const auto& [id, text] : entries)
        table.texts[id] = std::wstring(text);
}

} // namespace talvorn
