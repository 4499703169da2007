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

#include <algorithm>

namespace talvorn {

namespace {

// How far the pointer moves before a press on a title becomes a drag.
constexpr int kDragThreshold = 4;
// How near an item's right edge a press resizes the column.
constexpr int kEdgeGrip = 4;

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
}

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
    // From the keyboard the menu opens at the header's left edge.
    const wxPoint screen =
        event.GetPosition() == wxDefaultPosition ? ClientToScreen(wxPoint(0, GetClientSize().y)) : event.GetPosition();
    ShowContextMenu(*this, *this, MakeMenuItems(), screen.x, screen.y);
}

} // namespace talvorn
