/*
 * Lets the user tick medals in a list and shows the resulting set in a preview above it. Ticking a
 * row flips one bit in the list, which then sends a command to its parent; the page answers by
 * copying the list's set into the preview. A set given before the controls exist waits in the page
 * and is handed over when the dialog is initialised. From then on the list holds the set that
 * counts.
 */
#include "views/ui/MedalsPage.h"

#include "widgets/Checkerboard.h"
#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/LayoutHelpers.h"
#include "core/util/StringTable.h"
#include "platform/ScreenMetrics.h"
#include "views/Medals.h"
#include "views/ui/MedalStrip.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace talvorn {

namespace {

// The second title strip of the medals page.
constexpr uint16_t kSearchHeaderId = 1120;

std::wstring MedalsTitle()
{
    const std::wstring& text = LoadResourceString(480);
    return text.empty() ? std::wstring(L"Medals") : text;
}

} // namespace

CMedalCheckList::CMedalCheckList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CListCtrlEx(parent, id, nullptr, position, size, false)
{
    InsertColumn(MedalsTitle(), GetClientSize().x);
    SetItemCount(kMedalCount);
    // The single column follows the client width, and Skip lets the base class handle the resize
    // as well.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        SetColumnWidth(0, GetClientSize().x);
    });
}

void CMedalCheckList::SetMedals(uint32_t medals)
{
    // Only the low sixteen bits have a row, so higher ones are dropped: 0x12345 becomes 0x2345. No
    // command is sent from here, so a caller that wants the preview to follow must update it too.
    m_medals = medals & 0xFFFFu;
    Refresh();
}

bool CMedalCheckList::IsItemChecked(int row) const
{
    // The range test comes first because it also keeps the shift valid. The shift binds tighter
    // than the mask, so the set 5 has rows 0 and 2 ticked.
    return row >= 0 && row < kMedalCount && (m_medals >> row & 1u) != 0;
}

std::wstring CMedalCheckList::GetItemText(int row) const
{
    // Names are looked up by mask, not by row number: row 3 asks for the name of 8.
    return row >= 0 && row < kMedalCount ? GetMedalName(1u << row) : std::wstring();
}

CListCell CMedalCheckList::GetCell(int row, int) const
{
    CListCell cell;
    cell.m_text = GetItemText(row);
    cell.m_check = IsItemChecked(row) ? 1 : 0;
    return cell;
}

void CMedalCheckList::OnCheck(int row, int)
{
    if (row < 0 || row >= kMedalCount) return;
    // Exclusive or turns the bit on or off: ticking row 2 in the set 5 leaves 1, and ticking it
    // again restores 5.
    m_medals ^= 1u << row;
    Refresh();
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent command(wxEVT_BUTTON, kMedalsChangedCommand);
        command.SetEventObject(this);
        // The parent's handler runs before this call returns and reads the set back from the list,
        // so the bit has to be flipped by now.
        parent->GetEventHandler()->ProcessEvent(command);
    }
}

// A new size moves every band and can change the squares, so a resize repaints the whole window
// and not just the part uncovered.
CMedalWnd::CMedalWnd(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CDrawnWindow(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE | wxBORDER_SIMPLE)
{ }

void CMedalWnd::Render(wxDC& dc, const wxSize& size)
{
    if (m_medals != 0) {
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        DrawMedalStrip(dc, m_medals, wxRect(size), true);
        return;
    }
    // The empty set: a checkerboard in the window and button face colours.
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetPen(*wxTRANSPARENT_PEN);
    ForEachCheckerboardSquare(size.x, size.y, CheckerboardSquareSize(size.x, size.y, ScreenDpiX()),
                              [&](int x, int y, int side, bool isDark) {
                                  dc.SetBrush(wxBrush(isDark ? dark : light));
                                  dc.DrawRectangle(x, y, side, side);
                              });
}

void CMedalWnd::SetMedals(uint32_t medals)
{
    m_medals = medals;
    Refresh(false);
}

CMedalsPage::CMedalsPage(CPropertySheetEx& sheet, const CResourceChain& chain)
    : CSheetPropertyPage(sheet, kTemplateId, L"MEDALS", chain)
{
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The handler is bound in the constructor, before OnInitDialog has looked up the
            // preview, hence the test.
            if (m_preview != nullptr) m_preview->SetMedals(GetMedals());
        },
        kMedalsChangedCommand);
}

void CMedalsPage::BindControls(CControlBindings& bindings)
{
    CSheetPropertyPage::BindControls(bindings);
    CHeaderWindowParts::BindTitleStrip(bindings, kSearchHeaderId);
    bindings.Bind(389, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        // The parent window owns the new control and deletes it with its other children; the same
        // holds for the list below.
        return new CMedalWnd(&parent, item.m_id, rect.GetPosition(), rect.GetSize());
    });
    bindings.Bind(390, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        return new CMedalCheckList(&parent, item.m_id, rect.GetPosition(), rect.GetSize());
    });
}

bool CMedalsPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    // The casts give null when the control is absent or of another class, and the rest of the page
    // tests for that.
    m_list = dynamic_cast<CMedalCheckList*>(FindWindow(390));
    m_preview = dynamic_cast<CMedalWnd*>(FindWindow(389));
    if (m_list != nullptr) {
        SetLargeFont(*m_list);
        // The list must get the set before the preview does: GetMedals reads the list as soon as
        // there is one, and a new list is still empty.
        m_list->SetMedals(m_medals);
    }
    if (m_preview != nullptr) m_preview->SetMedals(GetMedals());
    if (auto* search = dynamic_cast<CDialogHeader*>(FindWindow(kSearchHeaderId))) SetSearchHeaderTitle(*search);
    CreatePageToolBar();
    SnapChildWindowsToGrid(ControlArea());
    LayOut();
    return true;
}

void CMedalsPage::SetSearchHeaderTitle(CDialogHeader& header) { header.SetLabel(L"Search Criteria"); }

void CMedalsPage::CreatePageToolBar() { CreateToolBar(221, 0); }

void CMedalsPage::LayOut()
{
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    if (m_list != nullptr) {
        StretchToParentRightBottom(*m_list, 0, 0);
        // Applied after the stretch, which on a low page could leave the list with less height
        // than this.
        KeepAtLeastHigh(*m_list, ScaleY(96));
    }
    if (m_preview != nullptr) CenterHorizontallyInParent(*m_preview);
    if (wxWindow* search = FindWindow(kSearchHeaderId)) StretchToParentRight(*search, 0);
}

void CMedalsPage::SetMedals(uint32_t medals)
{
    m_medals = medals & 0xFFFF;
    if (m_list != nullptr) m_list->SetMedals(m_medals);
    if (m_preview != nullptr) m_preview->SetMedals(GetMedals());
}

// Ticks change the list's set and not m_medals, so the page's own copy is used only while there is
// no list.
uint32_t CMedalsPage::GetMedals() const { return m_list != nullptr ? m_list->GetMedals() : m_medals; }

} // namespace talvorn
