#pragma once
// What full-screen dialogs and property pages share: the title strip bound
// to control 8000, one toolbar (id 0xE800) along the top edge that a second
// CreateToolBar replaces, and the owner's font one point larger for chosen
// controls.

#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/ImageToolBar.h"
#include "platform/CmdTarget.h"
#include "platform/Resource.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/font.h>
#include <wx/window.h>

namespace talvorn {

inline constexpr int kDialogToolBarId = 0xE800;

class CHeaderWindowParts {
public:
    explicit CHeaderWindowParts(wxWindow& owner) : m_owner(owner) { }

    // Binds control 8000 to a CDialogHeader.
    void BindHeader(CControlBindings& bindings);
    // A further title strip below it (the filter and medal pages' "Search
    // Criteria", control 1120): a CDialogHeader with the template's text.
    static void BindTitleStrip(CControlBindings& bindings, uint16_t id);
    CDialogHeader* Header() const;

    // Makes a new toolbar from the resources, destroying the current one, and
    // places it along the top edge: the owner's other children move down by
    // its height (a top-level owner grows by it). A toolbar whose resources
    // cannot be loaded stays, empty and without height. It keeps the owner's
    // width.
    CImageToolBar& CreateToolBar(uint32_t toolbarId, uint32_t imageId, const CResourceChain& chain);
    CImageToolBar* ToolBar() const { return m_toolbar; }
    void ShowToolBar(bool show);
    void UpdateToolBar(CCmdTarget& target);

    // The owner's font one point larger, made once; false when it cannot be made.
    bool EnsureLargeFont();
    bool SetLargeFont(wxWindow& control);
    const wxFont& LargeFont() const { return m_largeFont; }

private:
    void MoveChildrenBelowToolBar(int height);

    wxWindow& m_owner;
    CImageToolBar* m_toolbar = nullptr;
    int m_toolbarHeight = 0;
    bool m_followsWidth = false;
    wxFont m_largeFont;
};

} // namespace talvorn
