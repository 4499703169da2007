#pragma once
// The options sheet: Board, Level, Input, Engine and Parameters pages over a
// working copy of the program's settings. Ask() gives the working copy after
// OK, which the caller takes over and applies; the Parameters tab is there
// only for engines with options or a strength limit.

#include "dialogs/ui/BoardSettingsPage.h"
#include "dialogs/ui/ClockParamsPage.h"
#include "dialogs/ui/GeneralEngineSettingsPage.h"
#include "dialogs/ui/InputSettingsPage.h"
#include "dialogs/ui/SettingsPageContext.h"
#include "dialogs/ui/SpecialEngineSettingsPage.h"
#include "widgets/ui/PropertySheetEx.h"

#include <functional>
#include <optional>
#include <string>

namespace talvorn {

class CBmpManager;
class CRegistry;

class CSettingsSheet : public CPropertySheetEx {
public:
    using Reporter = std::function<void(const std::wstring& message)>;

    // Copies the program's settings, hands the pages the copy and the
    // manager, gives the Level page its mode and the Parameters page its
    // engine, and picks the start tab among the tabs present. `report` shows
    // messages to the user (empty: a message box).
    CSettingsSheet(wxWindow* parent, const CRegistry& registry, CSettingsStore& program, CBmpManager& manager,
                   Reporter report = {}, const CResourceChain& chain = CResourceChain::Program());

    // Runs the sheet; the working copy after OK, none after Cancel.
    std::optional<CSettingsStore> Ask();
    // Runs the sheet; the tab it closes on goes to both stores.
    int ShowModal() override;

    // Loads the engine's options into the Parameters page and adds or
    // removes its tab; a library that does not load is reported.
    void LoadParametersEngine(const std::wstring& engineName);
    bool HasParametersTab() const;

    CSettingsStore& Working() { return m_context.m_working; }
    void Report(const std::wstring& message);

    // The pages are windows of the sheet's book, which owns them.
    CBoardSettingsPage& BoardPage() { return *m_board; }
    CClockParamsPage& LevelPage() { return *m_level; }
    CInputSettingsPage& InputPage() { return *m_input; }
    CGeneralEngineSettingsPage& EnginePage() { return *m_engine; }
    CSpecialEngineSettingsPage& ParametersPage() { return *m_parameters; }

private:
    Reporter m_report;
    // What the pages work on; the sheet answers their reports and engine
    // choices.
    CSettingsPageContext m_context;
    CBoardSettingsPage* m_board;
    CClockParamsPage* m_level;
    CGeneralEngineSettingsPage* m_engine;
    CInputSettingsPage* m_input;
    CSpecialEngineSettingsPage* m_parameters;
};

} // namespace talvorn
