#include "app/shell/FrameDialogs.h"

#include "dialogs/ui/SettingsSheet.h"

namespace talvorn {

bool CWxFrameDialogs::RunOptions(CSettingsStore& program, CBmpManager& manager)
{
    CSettingsSheet sheet(m_parent, m_registry, m_chain);
    sheet.LoadFromSettings(program, manager);
    if (sheet.ShowModal() != wxID_OK) return false;
    program = sheet.Working();
    return true;
}

} // namespace talvorn
