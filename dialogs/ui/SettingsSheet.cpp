/*
 * Builds the five settings pages over one shared context and runs them as a modal sheet. The
 * constructor copies the program's settings into the context's working copy, which Ask() hands out
 * after OK. The pages' callbacks lead back to the sheet: messages go through Report(), and a newly
 * chosen engine goes to LoadParametersEngine(), which decides whether the Parameters tab is there.
 */
#include "dialogs/ui/SettingsSheet.h"

#include "widgets/ui/MessageBox.h"
#include "dialogs/SettingsSheetPages.h"
#include "core/util/SettingKeys.h"
#include "core/util/StringTable.h"
#include "widgets/ui/ModalAnswer.h"

#include <algorithm>
#include <utility>

#include <wx/msgdlg.h>

namespace talvorn {

namespace {

// The sheet's size is kept as "SettingsSheet:Width" and ":Height".
constexpr const wchar_t* kSettingsSheetSizeName = L"SettingsSheet";

} // namespace

CSettingsSheet::CSettingsSheet(wxWindow* parent, const CRegistry& registry, CSettingsStore& program,
                               CBmpManager& manager, Reporter report, const CResourceChain& chain)
    : CPropertySheetEx(parent, wxString(ProgramTitle())), m_report(std::move(report)), m_context{registry, chain}
{
    if (!m_report) {
        m_report = [this](const std::wstring& message) {
            ShowMessageBox(wxString(message), wxString(ProgramTitle()), wxOK | wxICON_EXCLAMATION, this);
        };
    }
    m_context.m_report = [this](const std::wstring& message) { Report(message); };
    m_context.m_onEngineChosen = [this](const std::wstring& engineName) { LoadParametersEngine(engineName); };
    m_board = new CBoardSettingsPage(*this, m_context);
    m_level = new CClockParamsPage(*this, m_context);
    m_engine = new CGeneralEngineSettingsPage(*this, m_context);
    m_input = new CInputSettingsPage(*this, m_context);
    m_parameters = new CSpecialEngineSettingsPage(*this, m_context);
    AddPage(*m_board, L"Board");
    AddPage(*m_level, L"Level");
    AddPage(*m_input, L"Input");
    AddPage(*m_engine, L"Engine");
    // Added last, so taking this tab out later leaves the indexes of the other four as they are.
    AddPage(*m_parameters, L"Parameters");
    m_context.m_program = &program;
    // Must come before the level mode and the engine name are read below, since both are taken
    // from the working copy.
    m_context.m_working = program;
    m_context.m_manager = &manager;
    m_level->m_mode = LoadLevelMode(m_context.m_working);
    LoadParametersEngine(m_context.m_working.GetString(kEngineNameKey));
    // Counted once the Parameters tab is settled: five tabs with it, four without.
    SetStartPage(SettingsStartTab(program, static_cast<int>(Pages().size())));
    KeepSize(program, kSettingsSheetSizeName);
}

void CSettingsSheet::LoadParametersEngine(const std::wstring& engineName)
{
    std::wstring error;
    const bool hasPage = m_parameters->LoadEngine(engineName, error);
    // The tabs are touched only when the presence of this one has to change; otherwise the
    // reloaded page stays where it is.
    if (hasPage && !HasParametersTab())
        AddPage(*m_parameters, L"Parameters");
    else if (!hasPage && HasParametersTab())
        RemovePage(*m_parameters);
    // Reported last, when the tabs already match the engine.
    if (!error.empty()) Report(error);
}

bool CSettingsSheet::HasParametersTab() const { return HasPage(*m_parameters); }

void CSettingsSheet::Report(const std::wstring& message)
{
    if (m_report) m_report(message);
}

std::optional<CSettingsStore> CSettingsSheet::Ask()
{
    return AskModal(*this, [this] { return m_context.m_working; });
}

int CSettingsSheet::ShowModal()
{
    const int result = CPropertySheetEx::ShowModal();
    if (m_context.m_program != nullptr) {
        // A negative index, meaning no active tab, is stored as 0.
        StoreSettingsActiveTab(std::max(GetActiveIndex(), 0), *m_context.m_program, m_context.m_working);
        // The size the sheet was left at survives the working copy taken over on OK.
        for (const wchar_t* side : {L":Width", L":Height"}) {
            // The working copy dates from the constructor, so without this it would carry the size
            // from before this run.
            const std::wstring key = std::wstring(kSettingsSheetSizeName) + side;
            m_context.m_working.SetInt(key, m_context.m_program->GetInt(key, 0));
        }
    }
    return result;
}

} // namespace talvorn
