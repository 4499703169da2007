#include "widgets/ui/SortHeaderCtrl.h"
#include "widgets/ui/ReadableColour.h"

#include "widgets/ListDrawing.h"
#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/ListCtrlEx.h"
#include "platform/ResourceReaders.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/CommandIds.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace talvorn {

namespace {

// How far the pointer moves before a press on a title becomes a drag.
constexpr int kDragThreshold = 4;
// How near an item's right edge a press resizes the column.
constexpr int kEdgeGrip = 4;

// The toolkit's Tab walk over the list's drawing area, which takes the focus
// itself and so would never enter the header inside it: Tab goes from the
// list to the header and on, Shift+Tab from beyond into the header, then the
// list, then out. A hidden header is passed over.
gboolean WalkListThenHeader(GtkWidget* listArea, GtkDirectionType direction, gpointer data)
{
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    GtkWidget* header = static_cast<wxWindow*>(data)->GetHandle();
    GtkWidget* top = gtk_widget_get_toplevel(listArea);
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    const bool onList = focus == listArea;
    const bool onHeader = focus != nullptr && (focus == header || gtk_widget_is_ancestor(focus, header));
    const bool forward = direction == GTK_DIR_TAB_FORWARD;
    if (onHeader) {
        if (!forward) {
            gtk_widget_grab_focus(listArea);
            return TRUE;
        }
        // Past the header: out of the list (its area would take the focus).
        g_signal_stop_emission_by_name(listArea, "focus");
        return FALSE;
    }
    if (forward ? onList : !onList) return gtk_widget_child_focus(header, direction);
    return FALSE;
}

} // namespace

CSortHeaderCtrl::CSortHeaderCtrl(CListCtrlEx& list, const CResourceChain& chain)
    : CDrawnWindow(&list, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), m_list(list),
      m_chain(chain)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (event.GetSize().y / 2 != m_arrowSide) CreateArrowBitmaps(event.GetSize().y / 2);
    });
    Bind(wxEVT_LEFT_DOWN, &CSortHeaderCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CSortHeaderCtrl::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CSortHeaderCtrl::OnMotion, this);
    // The header's own menu, also over a list with a row menu: the event
    // ends here rather than reaching the list.
    Bind(wxEVT_CONTEXT_MENU, &CSortHeaderCtrl::OnContextMenu, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_drag = Drag::None; });

    // Commands of the header menu.
    OnCommandRange(kFirstColumnCommand, kLastColumnCommand, [this](unsigned id) {
        const int column = static_cast<int>(id - kFirstColumnCommand);
        const int width =
            ToggledColumnWidth(m_list.GetColumnWidth(column), [&] { return m_list.AutoColumnWidth(column, false); });
        m_list.SetColumnWidthByUser(column, width);
    });
    OnUpdateRange(kFirstColumnCommand, kLastColumnCommand, [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_list.GetColumnWidth(static_cast<int>(ui.m_nID - kFirstColumnCommand)) > 0 ? 1 : 0);
    });
    for (const unsigned command : {kOptimiseColumnsCommand, kOptimiseHeadersCommand})
        OnCommand(command, [this](unsigned id) {
            std::vector<int32_t> widths;
            for (int column = 0; column < m_list.GetColumnCount(); ++column)
                widths.push_back(m_list.GetColumnWidth(column));
            OptimiseColumnWidths(
                widths, [&](int column) { return m_list.AutoColumnWidth(column, id == kOptimiseHeadersCommand); });
            Freeze();
            for (size_t column = 0; column < widths.size(); ++column)
                m_list.SetColumnWidthByUser(static_cast<int>(column), widths[column]);
            Thaw();
            Refresh();
        });
    BindCommandRange(*this, *this, 1, kLastMappedWxId);

    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.HasAnyModifiers() || !HandleKey(event.GetKeyCode())) event.Skip();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        MakeCurrent(GetCurrentColumn());
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        Refresh();
    });
    FollowListInTabOrder();
}

CSortHeaderCtrl::~CSortHeaderCtrl()
{
    if (m_tabHandler != 0 && m_list.m_wxwindow != nullptr) g_signal_handler_disconnect(m_list.m_wxwindow, m_tabHandler);
}

void CSortHeaderCtrl::FollowListInTabOrder()
{
    if (m_list.m_wxwindow == nullptr) return;
    m_tabHandler = g_signal_connect(m_list.m_wxwindow, "focus", G_CALLBACK(WalkListThenHeader), this);
}

std::vector<int> CSortHeaderCtrl::ShownColumns() const
{
    std::vector<int> shown;
    for (const int32_t column : m_list.GetColumnOrder())
        if (m_list.GetColumnWidth(column) > 0) shown.push_back(column);
    return shown;
}

int CSortHeaderCtrl::GetCurrentColumn() const
{
    const std::vector<int> shown = ShownColumns();
    for (const int column : {m_current, m_list.ColumnState().GetSortColumn()})
        if (std::find(shown.begin(), shown.end(), column) != shown.end()) return column;
    return shown.empty() ? -1 : shown.front();
}

void CSortHeaderCtrl::MakeCurrent(int column)
{
    m_current = column;
    if (column < 0) return;
    BringIntoView(column);
    // A list that fits its columns to the rows it shows widens them as they
    // scroll in: once more after that.
    CallAfter([this, column] {
        if (m_current == column) BringIntoView(column);
    });
}

void CSortHeaderCtrl::BringIntoView(int column)
{
    // A report scrolled sideways brings the column into view.
    const int left = m_list.GetColumnLeft(column);
    const int right = left + m_list.GetColumnWidth(column);
    const int width = GetClientSize().x;
    if (left < 0)
        m_list.ScrollToX(m_list.GetScrollX() + left);
    else if (right > width)
        m_list.ScrollToX(m_list.GetScrollX() + std::min(right - width, left));
    Refresh();
}

bool CSortHeaderCtrl::HandleKey(int keyCode)
{
    const std::vector<int> shown = ShownColumns();
    if (shown.empty()) return false;
    const auto at = std::find(shown.begin(), shown.end(), GetCurrentColumn()) - shown.begin();
    const auto last = static_cast<std::ptrdiff_t>(shown.size()) - 1;
    switch (keyCode) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: MakeCurrent(shown[static_cast<size_t>(std::max<std::ptrdiff_t>(at - 1, 0))]); return true;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: MakeCurrent(shown[static_cast<size_t>(std::min(at + 1, last))]); return true;
    case WXK_HOME:
    case WXK_NUMPAD_HOME: MakeCurrent(shown.front()); return true;
    case WXK_END:
    case WXK_NUMPAD_END: MakeCurrent(shown.back()); return true;
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
        const int column = GetCurrentColumn();
        const bool hadKeys = HasKeys();
        m_list.OnColumnClick(column);
        MakeCurrent(column);
        // Rows shown anew can take the toolkit's focus elsewhere (a long
        // list's sort); the keys stay where the sort was asked for.
        if (hadKeys && !HasKeys() && IsShownOnScreen()) SetFocus();
        return true;
    }
    default: return false;
    }
}

bool CSortHeaderCtrl::HasKeys() const
{
    // The toolkit's focus: a Tab walk moves it also while the window is not
    // the active one.
    return GetHandle() != nullptr && gtk_widget_is_focus(GetHandle());
}

wxColour CSortHeaderCtrl::FocusMarkColour() { return ReadableOn(wxSYS_COLOUR_HIGHLIGHT, wxSYS_COLOUR_BTNFACE); }

int CSortHeaderCtrl::SetSortColumn(int column, bool ascending)
{
    const int previous = m_list.ColumnState().SetSortColumn(column, ascending);
    m_list.OnSortMarkMoved(previous);
    Refresh();
    return previous;
}

int CSortHeaderCtrl::GetSortMark(int column) const { return m_list.ColumnState().SortMark(column); }

void CSortHeaderCtrl::CreateArrowBitmaps(int side)
{
    m_arrowSide = std::max(side, 0);
    const wxColour text = ReadableOn(wxSYS_COLOUR_BTNTEXT, wxSYS_COLOUR_BTNFACE);
    for (const bool ascending : {true, false}) {
        wxImage image(std::max(m_arrowSide, 1), std::max(m_arrowSide, 1));
        image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), 255, 0, 255);
        const std::vector<bool> pixels = CreateArrowPixels(m_arrowSide, ascending);
        for (int y = 0; y < m_arrowSide; ++y)
            for (int x = 0; x < m_arrowSide; ++x)
                if (pixels[static_cast<size_t>(y) * m_arrowSide + x])
                    image.SetRGB(x, y, text.Red(), text.Green(), text.Blue());
        image.SetMaskColour(255, 0, 255);
        (ascending ? m_ascending : m_descending) = wxBitmap(image);
    }
}

int CSortHeaderCtrl::ColumnAt(int x) const { return m_list.ColumnAtX(x); }

int CSortHeaderCtrl::EdgeAt(int x) const
{
    int right = -m_list.GetScrollX();
    int found = -1;
    for (const int32_t column : m_list.GetColumnOrder()) {
        right += m_list.GetColumnWidth(column);
        // A hidden column's edge sits on the one before; the later one wins,
        // so a hidden column can be dragged open again.
        if (std::abs(x - right) <= kEdgeGrip) found = column;
    }
    return found;
}

void CSortHeaderCtrl::Render(wxDC& dc, const wxSize& size)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetFont(m_list.GetFont());
    // A theme's button colours need not read on each other (a high-contrast
    // inverse theme's face is its text colour).
    dc.SetTextForeground(ReadableOn(wxSYS_COLOUR_BTNTEXT, wxSYS_COLOUR_BTNFACE));
    const int dpiX = ScreenDpiX();
    int left = -m_list.GetScrollX();
    for (const int32_t column : m_list.GetColumnOrder()) {
        const int width = m_list.GetColumnWidth(column);
        if (width <= 0) continue;
        const CRect item{left, 0, left + width, size.y};
        left += width;
        const wxString title = wxString(m_list.GetColumnTitle(column)).Left(256);
        const int mark = GetSortMark(column);
        const CHeaderItemLayout layout =
            LayOutHeaderItem(item, dc.GetTextExtent(title).x, dpiX, mark >= 0, m_arrowSide);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawLine(item.right - 1, 2, item.right - 1, size.y - 2);
        if (mark >= 0 && m_arrowSide > 0)
            dc.DrawBitmap(GetArrow(mark == 0), layout.m_arrow.left, layout.m_arrow.top, true);
        const wxRect text(layout.m_text.left, 0, std::max(layout.m_text.Width(), 0), size.y);
        wxDCClipper clip(dc, text);
        dc.DrawLabel(wxControl::Ellipsize(title, dc, wxELLIPSIZE_END, text.width), text,
                     wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
    }
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    if (HasKeys()) {
        if (const int current = GetCurrentColumn(); current >= 0) {
            // Four filled edges: exact pixels, where a wide pen is smoothed.
            const int edge = ScaleX(2);
            const wxRect item(m_list.GetColumnLeft(current), 0, m_list.GetColumnWidth(current), size.y);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(FocusMarkColour()));
            dc.DrawRectangle(item.x, item.y, item.width, edge);
            dc.DrawRectangle(item.x, item.GetBottom() - edge + 1, item.width, edge);
            dc.DrawRectangle(item.x, item.y, edge, item.height);
            dc.DrawRectangle(item.GetRight() - edge + 1, item.y, edge, item.height);
        }
    }
}

void CSortHeaderCtrl::OnLeftDown(wxMouseEvent& event)
{
    const int x = event.GetPosition().x;
    m_dragStartX = x;
    m_dragMoved = false;
    if (const int edge = EdgeAt(x); edge >= 0) {
        m_drag = Drag::Resize;
        m_dragColumn = edge;
        m_dragStartWidth = m_list.GetColumnWidth(edge);
    } else if (const int column = ColumnAt(x); column >= 0) {
        m_drag = Drag::Move;
        m_dragColumn = column;
    } else {
        return;
    }
    if (IsShownOnScreen() && !HasCapture()) CaptureMouse();
}

void CSortHeaderCtrl::OnMotion(wxMouseEvent& event)
{
    const int x = event.GetPosition().x;
    if (m_drag == Drag::None) {
        SetCursor(EdgeAt(x) >= 0 ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
        return;
    }
    if (std::abs(x - m_dragStartX) >= kDragThreshold) m_dragMoved = true;
    if (m_drag == Drag::Resize)
        m_list.SetColumnWidthByUser(m_dragColumn, std::max(m_dragStartWidth + x - m_dragStartX, 0));
}

void CSortHeaderCtrl::OnLeftUp(wxMouseEvent& event)
{
    const Drag drag = m_drag;
    const int column = m_dragColumn;
    const bool moved = m_dragMoved;
    EndDrag();
    if (drag != Drag::Move) return;
    const int x = event.GetPosition().x;
    if (!moved) {
        m_list.OnColumnClick(column);
        return;
    }
    // The title dropped at x goes before the column under x (after the last
    // one beyond them).
    std::vector<int32_t> order = m_list.GetColumnOrder();
    order.erase(std::find(order.begin(), order.end(), column));
    const int target = ColumnAt(x);
    auto at = order.end();
    if (target >= 0 && target != column) {
        at = std::find(order.begin(), order.end(), target);
        if (x > m_dragStartX) ++at; // moving right: after the column dropped on
    } else if (target == column) {
        return;
    } else if (x < 0) {
        at = order.begin();
    }
    order.insert(at, column);
    m_list.SetColumnOrder(order);
}

void CSortHeaderCtrl::EndDrag()
{
    m_drag = Drag::None;
    if (HasCapture()) ReleaseMouse();
}

std::vector<CMenuItemData> CSortHeaderCtrl::MakeMenuItems() const
{
    std::vector<CMenuItemData> items = LoadContextMenuItems(kHeaderMenuId, m_chain);
    if (items.empty()) {
        items.push_back({L"Optimise Columns", kOptimiseColumnsCommand, 0, {}});
        items.push_back({L"Optimise Headers", kOptimiseHeadersCommand, 0, {}});
        items.push_back({L"", 0, MF_SEPARATOR, {}});
    }
    const int count = std::min(m_list.GetColumnCount(), static_cast<int>(kLastColumnCommand - kFirstColumnCommand) + 1);
    for (int column = 0; column < count; ++column)
        items.push_back({m_list.GetColumnTitle(column), kFirstColumnCommand + column, MF_CHECKABLE, {}});
    return items;
}

void CSortHeaderCtrl::OnContextMenu(wxContextMenuEvent& event)
{
    // From the keyboard the menu opens under the current column.
    const int current = GetCurrentColumn();
    const wxPoint screen = event.GetPosition() == wxDefaultPosition
        ? ClientToScreen(wxPoint(current >= 0 ? std::max(m_list.GetColumnLeft(current), 0) : 0, GetClientSize().y))
        : event.GetPosition();
    ShowContextMenu(*this, *this, MakeMenuItems(), screen.x, screen.y);
}

} // namespace talvorn
