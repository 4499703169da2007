/*
 * Fills, places and ends a dialog whose controls come from a resource template. CreateControls
 * belongs before showing, since the init event then places the dialog by the size it has.
 * MakePlacement gathers the rectangles of the dialog, its centre window and the screen, and the
 * layout rules compute the position from them; with an area to keep visible, CenterOverWindow may
 * also rearrange the dialog through FitInto.
 */
#include "widgets/ui/SmallDialog.h"

#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/DcDraw.h"
#include "widgets/ui/HelpTopicEvent.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace talvorn {

CSmallDialog::CSmallDialog(wxWindow* parent, const wxString& title, long style)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style)
{
    Bind(wxEVT_INIT_DIALOG, &CSmallDialog::OnInitDialog, this);
    Bind(wxEVT_DISPLAY_CHANGED, &CSmallDialog::OnDisplayChanged, this);
    Bind(wxEVT_CHAR_HOOK, &CSmallDialog::OnCharHook, this);
}

void CSmallDialog::OnCharHook(wxKeyEvent& event)
{
    // Escape ends every dialog as its Cancel would: a Cancel button made as
    // wx's gets wx's own handling, one kept with the template's id gets a
    // click, and a dialog without one ends with wxID_CANCEL, which withdraws
    // what it asks about.
    if (event.GetKeyCode() != WXK_ESCAPE || FindWindow(wxID_CANCEL) != nullptr) {
        event.Skip();
        return;
    }
    if (wxWindow* cancel = FindWindow(ID_CLOSE)) {
        wxCommandEvent click(wxEVT_BUTTON, ID_CLOSE);
        click.SetEventObject(cancel);
        // The click is handled before this returns and may end the dialog, so nothing more is done
        // after it.
        cancel->GetEventHandler()->ProcessEvent(click);
        return;
    }
    EndDialog(wxID_CANCEL);
}

void CSmallDialog::SetHelpTopic(const wchar_t* topic)
{
    // The topic is copied into the handler, so the caller's string need not last; it must not be
    // null.
    Bind(wxEVT_HELP, [this, name = std::wstring(topic)](wxHelpEvent&) { RequestHelpTopic(*this, name.c_str()); });
}

bool CSmallDialog::CreateControls(const CResourceChain& chain, uint32_t templateId, const CControlBindings& bindings)
{
    const auto dialogTemplate = LoadDialogTemplate(chain, templateId);
    if (!dialogTemplate) {
        std::fprintf(stderr, "talvorn: dialog template %u is missing\n", templateId);
        return false;
    }
    SetTitle(wxString(dialogTemplate->m_caption));
    CreateDialogControls(*this, *dialogTemplate, bindings, DialogClientLimit(*this, wxSize(0, 0)));
    return true;
}

void CSmallDialog::EndDialog(int code)
{
    // EndModal is valid only inside a modal run; otherwise the code is kept for GetReturnCode.
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

CDialogPlacement CSmallDialog::MakePlacement(wxWindow* centre) const
{
    CDialogPlacement placement;
    placement.m_dialog = FromWxRect(GetScreenRect());
    if (centre == nullptr) centre = GetParent();
    // A hidden or absent centre window leaves m_centre as CDialogPlacement made it.
    if (centre != nullptr && centre->IsShownOnScreen()) placement.m_centre = FromWxRect(centre->GetScreenRect());
    const CScreenInfo screen = GetScreenInfo();
    placement.m_screen = GetWorkArea();
    placement.m_inputPanelOn = screen.m_inputPanelOn;
    placement.m_inputPanelDocked = screen.m_inputPanelDocked;
    placement.m_inputPanel = screen.m_inputPanel;
    return placement;
}

void CSmallDialog::CenterOverWindow(wxWindow* centre)
{
    const wxRect keep = m_keepVisible ? m_keepVisible() : wxRect();
    if (keep.IsEmpty()) {
        // The qualifier reaches the free function, which the member of the same name hides.
        const CPoint position = talvorn::CenterOverWindow(MakePlacement(centre));
        Move(position.x, position.y);
        return;
    }
    const CRect area = FromWxRect(keep);
    const auto covers = [&](const CPoint& at) {
        return !IntersectRect(CRect::FromSize(at.x, at.y, GetSize().x, GetSize().y), area).IsEmpty();
    };
    CPoint position = PlaceClearOf(MakePlacement(centre), area);
    if (covers(position)) {
        const std::vector<CRect> rooms = RoomsBeside(PlacementArea(MakePlacement(centre)), area);
        const auto fits = [this](const CRect& room) { return FitInto(wxSize(room.Width(), room.Height())); };
        // Where it fits no room whole, it is arranged for the widest, where
        // it reads whole, and covers as little of the area as it can.
        const auto widest = std::max_element(rooms.begin(), rooms.end(),
                                             [](const CRect& a, const CRect& b) { return a.Width() < b.Width(); });
        // An override of FitInto may resize the dialog as it tests. none_of stops at the first
        // room that takes it, leaving it arranged for that one; where rooms 300 and 500 wide both
        // refuse, it is arranged again for the 500, since the last attempt may have been for the
        // narrower.
        if (std::none_of(rooms.begin(), rooms.end(), fits) && widest != rooms.end()) fits(*widest);
        // Needs a fresh placement, as FitInto may have changed the size the first one was computed
        // from.
        position = PlaceClearOf(MakePlacement(centre), area);
    }
    Move(position.x, position.y);
}

// Both sides must fit: a 400 by 300 dialog fits a 400 by 300 room, not one of 500 by 299.
bool CSmallDialog::FitInto(const wxSize& room) { return GetSize().x <= room.x && GetSize().y <= room.y; }

void CSmallDialog::OnInitDialog(wxInitDialogEvent& event)
{
    // Lets wx's own handler run too, which moves validator data into the controls.
    event.Skip();
    SetFocus();
    CenterOverWindow();
}

void CSmallDialog::OnDisplayChanged(wxDisplayChangedEvent& event)
{
    event.Skip();
    CenterOverWindow();
}

} // namespace talvorn
