#pragma once
// What the options sheet's pages work on, handed to each page in place of the
// sheet: the working copy of the program's settings that the pages edit, the
// program's own settings (recent books and custom colours go there at once,
// also when the sheet is cancelled), the manager of piece sets and boards,
// the registry of installed engines, the resources, and the two answers a
// page asks of its owner: a message to the user, another engine chosen.

#include "core/util/SettingsStore.h"
#include "platform/Resource.h"

#include <functional>
#include <string>

namespace talvorn {

class CBmpManager;
class CRegistry;

struct CSettingsPageContext {
    CSettingsPageContext(const CRegistry& registry, const CResourceChain& chain) : m_registry(registry), m_chain(chain)
    { }

    const CRegistry& m_registry;
    const CResourceChain& m_chain;
    CSettingsStore m_working;
    // Set before the pages first show.
    CSettingsStore* m_program = nullptr;
    CBmpManager* m_manager = nullptr;
    std::function<void(const std::wstring& message)> m_report;
    std::function<void(const std::wstring& engineName)> m_onEngineChosen;

    void Report(const std::wstring& message) const
    {
        if (m_report) m_report(message);
    }
    void EngineChosen(const std::wstring& engineName) const
    {
        if (m_onEngineChosen) m_onEngineChosen(engineName);
    }
};

} // namespace talvorn
