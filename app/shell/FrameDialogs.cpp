#include "app/shell/FrameDialogs.h"

#include "dialogs/ui/AboutDialog.h"
#include "dialogs/ui/GameDataSheet.h"
#include "dialogs/ui/SettingsSheet.h"

namespace talvorn {

bool CWxFrameDialogs::EditGameData(CGameHeader& header)
{
    CGameDataSheet sheet(m_parent, m_settings, m_chain);
    sheet.m_header = header;
    if (sheet.ShowModal() != wxID_OK) return false;
    header = sheet.m_header;
    return true;
}

void CWxFrameDialogs::ShowAbout(const CAboutInfo& info)
{
    CAboutDialog dialog(m_parent, m_chain);
    dialog.m_info = info;
    dialog.ShowModal();
}

bool CWxFrameDialogs::RunOptions(CSettingsStore& program, CBmpManager& manager)
{
    CSettingsSheet sheet(m_parent, m_registry, m_chain);
    sheet.LoadFromSettings(program, manager);
    if (sheet.ShowModal() != wxID_OK) return false;
    program = sheet.Working();
    return true;
}

} // namespace talvorn
