/*
 * Routing ends once the sheet returns true; with no sheet set, the base class handles everything.
 */
#include "widgets/SheetPageCmdTarget.h"

namespace talvorn {

bool CSheetPageCmdTarget::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    if (m_sheet != nullptr && m_sheet->OnCmdMsg(id, code, ui, probe)) return true;
    return CCmdTarget::OnCmdMsg(id, code, ui, probe);
}

} // namespace talvorn
