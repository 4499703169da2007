/*
 * Joins the engine pane's logic, m_pane, to its windows. The constructor builds the strip, the
 * lines window and two buttons, then gives m_pane callbacks that refresh them. FollowEngine passes
 * a notifier to m_pane, and the callbacks pull the new state into the windows. Widths flow the
 * other way: a size change ends in ApplyWidth, which reports them to m_pane in characters. Context
 * menu commands go through m_menuRoute, which tries m_pane first.
 */
#include "views/ui/EngineWnd.h"

#include "widgets/ui/MessageBox.h"
#include "core/util/StringTable.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/FocusInside.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>

namespace talvorn {

namespace {

// The status strip's height at 96 dots per inch, plus one pixel.
constexpr int kStatusHeight = 24;

} // namespace

CEngineWnd::CEngineWnd(wxWindow* parent, wxWindowID id, const CRegistry& registry, const CSettingsStore* settings,
                       const wxPoint& position, const wxSize& size)
    : CPaneWindow(parent, id, position, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE), m_registry(registry),
      m_pane(registry, settings)
{
    // The route keeps plain pointers into m_pane, so both have to live as long as this window. Its
    // m_next stays null until SetContextMenuTarget is called.
    m_menuRoute.m_own = &m_pane;
    m_menuRoute.m_menu = &m_pane.MenuCommands();
    const wxSize client = GetClientSize();
    m_status =
        new CStaticEx(this, wxString(), 0, wxPoint(0, 0), wxSize(client.x, ScaleY(kStatusHeight) + 1), wxBORDER_SIMPLE);
    m_lines = new CLinesWnd(this, m_pane.Lines(), kLinesWndId, wxPoint(0, ScaleY(kStatusHeight)),
                            wxSize(client.x, std::max(1, client.y - ScaleY(kStatusHeight))));
    // The click handler is bound on this window and filtered by the button's id. It captures
    // command by value because it runs long after makeButton has returned.
    const auto makeButton = [this](unsigned command, uint32_t bitmap, int top) {
        auto* button = new CResourceImageButton(this, WxIdFromCommand(command), wxPoint(ScaleX(220), ScaleY(top)),
                                                wxSize(ScaleX(10), ScaleY(10)));
        button->LoadImage(bitmap);
        button->m_transparent = wxColour(255, 0, 255);
        button->SetSize(ScaleX(10), ScaleY(10));
        button->SetLabel(command == ID_MORE_MAINLINES ? L"+" : L"-");
        button->Raise();
        button->Hide();
        Bind(
            wxEVT_BUTTON, [this, command](wxCommandEvent&) { m_pane.ExecuteCommand(command); }, button->GetId());
        return button;
    };
    m_more = makeButton(ID_MORE_MAINLINES, 167, 2);
    m_less = makeButton(ID_LESS_MAINLINES, 168, 12);

    m_pane.m_onStatusChanged = [this] { ShowStatus(); };
    m_pane.m_onLinesChanged = [this] { m_lines->Sync(); };
    m_pane.m_onLayoutChanged = [this] { ShowLayout(); };
    // ProcessEvent handles the command before this callback returns. Without a parent the command
    // is dropped.
    m_pane.m_sendFrameCommand = [this](unsigned command) {
        wxCommandEvent event(wxEVT_MENU, WxIdFromCommand(command));
        event.SetEventObject(this);
        if (GetParent() != nullptr) GetParent()->GetEventHandler()->ProcessEvent(event);
    };
    m_pane.m_reportError = [this](const std::wstring& message) {
        ShowMessageBox(wxString(message), wxString(ProgramTitle()), wxOK | wxICON_EXCLAMATION, this);
    };
    // The cursor object restores the pointer in its destructor, so the busy cursor ends with the
    // work even if that throws.
    m_pane.m_busy = [](const std::function<void()>& work) {
        wxBusyCursor wait;
        work();
    };
    // The pane and its output strip hand the focus on to the lines and the
    // buttons; the lines' window to the list or the text it shows.
    SetCanFocus(false);
    m_status->SetCanFocus(false);
    m_lines->SetCanFocus(false);
    // The width passed in is ignored: ApplyWidth measures both windows afresh, since m_pane wants
    // the two widths together.
    m_lines->m_onWidthChanged = [this](int) { ApplyWidth(); };
    Bind(wxEVT_SIZE, &CEngineWnd::OnSize, this);
    Bind(wxEVT_CONTEXT_MENU, &CEngineWnd::OnContextMenu, this);
    // A right press on the lines' windows opens the engine menu there too.
    for (wxWindow* lines : {static_cast<wxWindow*>(m_lines), static_cast<wxWindow*>(m_lines->GetTextBlock()),
                            static_cast<wxWindow*>(m_lines->GetList())}) {
        if (lines == nullptr) continue;
        // The mouse position is relative to the window that was pressed, so each handler keeps its
        // own window for the conversion to screen coordinates.
        lines->Bind(wxEVT_RIGHT_DOWN,
                    [this, lines](wxMouseEvent& event) { ShowMenuAt(lines->ClientToScreen(event.GetPosition())); });
    }
    ApplyWidth();
}

CEngineWnd::~CEngineWnd()
{
    // The pane's subscription reaches members of this window.
    m_pane.Attach(nullptr);
    EndSubscriptions();
}

void CEngineWnd::SetFocus() { FocusFirstControlInside(*this); }

// The notifier is attached first because the three refreshes read their state from m_pane. Null
// takes the same path, so the windows then show the detached state.
void CEngineWnd::FollowEngine(CEngineNotifier* notifier)
{
    m_pane.Attach(notifier);
    ShowLayout();
    ShowStatus();
    m_lines->Sync();
}

void CEngineWnd::ApplyWidth()
{
    // A client 640 pixels wide with characters 8 pixels wide gives 80. The lower bound of 1 guards
    // the division against a zero character width.
    const int paneChars = GetClientSize().x / std::max(1, GetCharWidth());
    m_pane.SetWidthInChars(paneChars, m_lines->GetWidthInChars());
}

void CEngineWnd::ShowStatus()
{
    const wxString text(m_pane.Status().GetStatus());
    if (m_status->GetLabel() != text) m_status->SetLabel(text);
}

void CEngineWnd::ShowLayout()
{
    const bool buttons = m_pane.AreButtonsVisible();
    m_more->Show(buttons);
    m_less->Show(buttons);
    if (buttons) {
        // The buttons lie over the status strip, which is a sibling window, so they are raised to
        // stay on top of it.
        m_more->Raise();
        m_less->Raise();
    }
    m_lines->UpdateLayout();
}

void CEngineWnd::PlaceChildren()
{
    const wxSize client = GetClientSize();
    // The strip is one pixel taller than the offset of the lines, so the two borders share a row.
    // Unscaled, the strip covers rows 0 to 24 and the lines begin at row 24.
    m_status->SetSize(0, 0, client.x, ScaleY(kStatusHeight) + 1);
    m_lines->SetSize(0, ScaleY(kStatusHeight), client.x, std::max(1, client.y - ScaleY(kStatusHeight)));
    // The buttons stay at the right edge, inside the status strip.
    const int x = client.x - ScaleX(2) - m_more->GetSize().x;
    // Unscaled, the buttons are 10 pixels high and take rows 2 to 11 and 12 to 21, one right below
    // the other.
    m_more->Move(x, ScaleY(2));
    m_less->Move(x, ScaleY(12));
}

void CEngineWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // The children are placed first because ApplyWidth reads the new width of m_lines.
    PlaceChildren();
    ApplyWidth();
}

std::vector<CMenuItemData> CEngineWnd::ContextMenuItems(const CResourceChain& chain) const
{
    // The items are built afresh at each call, so the engines submenu is made from the registry as
    // it is when the menu opens.
    std::vector<CMenuItemData> items = LoadContextMenuItems(kEngineMenu, chain);
    InsertEnginesSubmenu(items, m_registry);
    return items;
}

void CEngineWnd::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard may carry no position; it then opens at the pane's top left
    // corner.
    if (at == wxDefaultPosition) at = ClientToScreen(wxPoint(0, 0));
    ShowMenuAt(at);
}

void CEngineWnd::ShowMenuAt(const wxPoint& at)
{
    wxWindow* owner = GetParent() != nullptr ? GetParent() : this;
    ShowContextMenu(*owner, m_menuRoute, ContextMenuItems(), at.x, at.y);
}

} // namespace talvorn
