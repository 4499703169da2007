#pragma once
// What full-screen dialogs and property pages share: the title strip bound
// to control 8000, one toolbar (id 0xE800) along the top edge that a second
// CreateToolBar replaces, the area under the toolbar that holds the
// template's controls and scrolls them where the owner is lower than they
// need, and the owner's font one point larger for chosen controls.

#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/ImageToolBar.h"
#include "widgets/ui/ScrolledArea.h"
#include "platform/CmdTarget.h"
#include "platform/Resource.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/font.h>
#include <wx/window.h>

#include <functional>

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

    // Owners that fit their controls themselves keep them as their own
    // children, without the scrolling area (before ControlArea is first asked).
    void KeepControlsOnOwner() { m_keepOnOwner = true; }
    // The window the template's controls are made in: the scrolling area's
    // panel, made on first use, or the owner itself.
    wxWindow& ControlArea();
    CScrolledArea* ScrolledArea() const { return m_area; }
    // Places the area under the toolbar down to `bottomReserve` pixels above
    // the owner's bottom edge and lays its controls out with `layOut`
    // (CScrolledArea::Arrange); without the area, `layOut` alone.
    void Arrange(int bottomReserve, const std::function<void()>& layOut);

    // Makes a new toolbar from the resources, destroying the current one, and
    // places it along the top edge: the area, or without it the owner's other
    // children, lie below it (a top-level owner grows by its height). A
    // toolbar whose resources cannot be loaded stays, empty and without
    // height. It keeps the owner's width.
    CImageToolBar& CreateToolBar(uint32_t toolbarId, uint32_t imageId, const CResourceChain& chain);
    CImageToolBar* ToolBar() const { return m_toolbar; }
    // The height the shown toolbar takes along the top edge.
    int ToolBarHeight() const;
    void ShowToolBar(bool show);
    void UpdateToolBar(CCmdTarget& target);

    // The controls' font one point larger, made once; false when it cannot be made.
    bool EnsureLargeFont();
    bool SetLargeFont(wxWindow& control);
    const wxFont& LargeFont() const { return m_largeFont; }

private:
    void MoveChildrenBelowToolBar(int height);

    wxWindow& m_owner;
    CScrolledArea* m_area = nullptr;
    bool m_keepOnOwner = false;
    CImageToolBar* m_toolbar = nullptr;
    int m_toolbarHeight = 0;
    bool m_followsWidth = false;
    wxFont m_largeFont;
};

} // namespace talvorn
