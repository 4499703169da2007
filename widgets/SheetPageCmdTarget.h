#pragma once
// The command target of a property page: every command and command update is
// offered to the page's sheet first; only what the sheet does not handle
// reaches the page's own handlers.

#include "platform/CmdTarget.h"

namespace talvorn {

class CSheetPageCmdTarget : public CCmdTarget {
public:
    void SetSheetTarget(CCmdTarget* sheet) { m_sheet = sheet; }
    CCmdTarget* GetSheetTarget() const { return m_sheet; }

    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override;

private:
    CCmdTarget* m_sheet = nullptr;
};

} // namespace talvorn
