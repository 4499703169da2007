/*
 * Lays out the top edge of an owner window: a toolbar strip, and below it the area or child
 * controls. m_toolbarHeight ties the two together, since CreateToolBar measures a new bar, shifts
 * what lies below by the change, and Arrange later gives the area the rest. Replacing, hiding or
 * resizing the bar all work from that one stored height.
 */
#include "widgets/ui/HeaderWindowParts.h"

#include "widgets/ui/DerivedFont.h"
#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/CommandIds.h"

#include <wx/toplevel.h>

#include <algorithm>

namespace talvorn {

void CHeaderWindowParts::BindHeader(CControlBindings& bindings) { BindTitleStrip(bindings, kDialogHeaderId); }

void CHeaderWindowParts::BindTitleStrip(CControlBindings& bindings, uint16_t id)
{
    bindings.Bind(id, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        return new CDialogHeader(&parent, item.m_id, wxString(item.m_text), rect.GetPosition(), rect.GetSize());
    });
}

CDialogHeader* CHeaderWindowParts::Header() const
{
    // FindWindow searches nested children too, so the strip is found inside the scrolling area.
    // The result is null when no such child exists or it is of another class.
    return dynamic_cast<CDialogHeader*>(m_owner.FindWindow(kDialogHeaderId));
}

wxWindow& CHeaderWindowParts::ControlArea()
{
    if (m_keepOnOwner) return m_owner;
    if (m_area == nullptr) {
        m_area = new CScrolledArea(&m_owner);
        m_area->SetSize(0, m_toolbarHeight, m_owner.GetClientSize().x, m_owner.GetClientSize().y - m_toolbarHeight);
    }
    return m_area->Content();
}

void CHeaderWindowParts::Arrange(int bottomReserve, const std::function<void()>& layOut)
{
    if (m_area == nullptr) {
        layOut();
        return;
    }
    const wxSize client = m_owner.GetClientSize();
    // A hidden bar counts as 0 here. With a client height of 100, a bar of 30 and a reserve of 80
    // the difference is -10, which is clamped to 0.
    const int top = ToolBarHeight();
    m_area->Arrange(wxRect(0, top, client.x, std::max(client.y - top - bottomReserve, 0)), layOut);
}

int CHeaderWindowParts::ToolBarHeight() const
{
    return m_toolbar != nullptr && m_toolbar->IsShown() ? m_toolbarHeight : 0;
}

CImageToolBar& CHeaderWindowParts::CreateToolBar(uint32_t toolbarId, uint32_t imageId, const CResourceChain& chain)
{
    // Destroying a child window deletes it at once, so the old bar has left the owner's children
    // before they are moved below.
    if (m_toolbar != nullptr) m_toolbar->Destroy();
    // wx ids end below 0x7FFF: the toolbar takes the mapped id of 0xE800.
    m_toolbar =
        new CImageToolBar(&m_owner, WxIdFromCommand(kDialogToolBarId), chain, wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TOP);
    m_toolbar->LoadToolBarImages(toolbarId, imageId);
    m_toolbar->Realize();
    // A toolbar without buttons (its resources missing) takes no room.
    const int height = m_toolbar->GetToolsCount() > 0 ? m_toolbar->GetBestSize().y : 0;
    // This runs after m_toolbar is set, because the move skips the new bar by comparing with that
    // pointer.
    MoveChildrenBelowToolBar(height);
    m_toolbar->SetSize(0, 0, m_owner.GetClientSize().x, height);
    if (!m_followsWidth) {
        // The toolbar spans the owner as it is resized (a page is sized by
        // its book after the toolbar was made).
        m_followsWidth = true;
        // Bound once for the life of the owner. The handler reads m_toolbar on each event, so it
        // serves a replacement bar as well.
        m_owner.Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            if (m_toolbar != nullptr) m_toolbar->SetSize(m_owner.GetClientSize().x, m_toolbarHeight);
            event.Skip();
        });
    }
    return *m_toolbar;
}

void CHeaderWindowParts::MoveChildrenBelowToolBar(int height)
{
    // Only the difference moves the children: replacing a bar of 28 by one of 40 shifts them 12
    // down, and an empty bar after one of 28 shifts them 28 up.
    const int delta = height - m_toolbarHeight;
    m_toolbarHeight = height;
    if (delta == 0) return;
    for (wxWindow* child : m_owner.GetChildren()) {
        if (child == m_toolbar || child->IsTopLevel()) continue;
        child->Move(child->GetPosition() + wxPoint(0, delta));
    }
    if (m_owner.IsTopLevel()) {
        const wxSize client = m_owner.GetClientSize();
        m_owner.SetClientSize(client.x, client.y + delta);
    }
}

void CHeaderWindowParts::ShowToolBar(bool show)
{
    if (m_toolbar != nullptr) m_toolbar->Show(show);
}

void CHeaderWindowParts::UpdateToolBar(CCmdTarget& target)
{
    if (m_toolbar != nullptr) UpdateToolBarCommandUI(target, *m_toolbar, true);
}

bool CHeaderWindowParts::EnsureLargeFont()
{
    // The font is kept after the first success, so later changes of the window's font do not reach
    // it.
    if (m_largeFont.IsOk()) return true;
    return CreateDerivedFont(m_largeFont, m_area != nullptr ? &m_area->Content() : &m_owner, FontMakeLarger);
}

bool CHeaderWindowParts::SetLargeFont(wxWindow& control)
{
    if (!EnsureLargeFont()) return false;
    control.SetFont(m_largeFont);
    control.Refresh();
    return true;
}

} // namespace talvorn
