/*
 * Edits the item list, keeps the selection and moves the view over the laid-out document. An
 * insertion, deletion or text change runs Relayout from the changed index, then draws the old and
 * new areas, clipped to the view, into the back buffer and invalidates them. Between BeginUpdate
 * and EndUpdate such edits just widen a dirty index range and rectangle, which the outermost
 * EndUpdate lays out in one pass. m_view is in document coordinates, so scrolling shifts it and
 * taps add its top.
 */
#include "views/TextItemModel.h"

#include "platform/Exception.h"

#include <algorithm>
#include <cstdlib>

namespace talvorn {

CTextItemModel::CTextItemModel(ITextMeasurer& measurer, ITextItemHost& host) : m_measurer(measurer), m_host(host) { }

CTextItemModel::~CTextItemModel() = default;

// The limit is inclusive: callers pass the count minus one for an existing item and the count
// itself for an insertion point. On an empty list the former is -1, so no index passes.
void CTextItemModel::CheckIndex(int index, int limit) const
{
    if (index < 0 || index > limit) throw CInvalidArgException(L"text item index out of range");
}

const CTextItem& CTextItemModel::GetItem(int index) const
{
    CheckIndex(index, GetItemCount() - 1);
    return *m_items[index];
}

// Compares addresses without dereferencing the argument, so a pointer to an item already deleted
// is not read.
int CTextItemModel::FindItem(const CTextItem* item) const
{
    if (!item) return -1;
    for (int index = 0; index < GetItemCount(); ++index)
        if (m_items[index].get() == item) return index;
    return -1;
}

// The empty range is INT_MAX to INT_MIN, so the first index recorded becomes both ends.
void CTextItemModel::WidenDirty(int index)
{
    m_dirtyFirst = std::min(m_dirtyFirst, index);
    m_dirtyLast = std::max(m_dirtyLast, index);
}

// The buffer is drawn before the area is marked, because painting copies from the buffer.
void CTextItemModel::Repaint(const CRect& documentRect)
{
    const CRect area = IntersectRect(documentRect, m_view);
    if (area.IsEmpty()) return;
    m_host.DrawArea(area);
    m_host.InvalidateArea(area);
}

void CTextItemModel::ItemsChanged(int first, const CRect& oldArea)
{
    // Passing the changed index as mustReach too keeps Relayout from stopping before it has laid
    // out that item.
    CRect invalid = UnionRect(oldArea, Relayout(first, first));
    Repaint(invalid);
}

void CTextItemModel::AppendItem(const std::wstring& text, uint32_t /*flags*/, uint32_t colour, int indent,
                                uintptr_t /*user1*/, uintptr_t user2)
{
    // Appended items are always inert and start a line of their own.
    InsertItem(GetItemCount(), text, nullptr, TextItemFlag::Inert | TextItemFlag::NewLine, colour, indent, 0, user2);
}

void CTextItemModel::InsertItem(int index, const std::wstring& text, std::shared_ptr<const CTextItemImage> image,
                                uint32_t flags, uint32_t colour, int indent, uintptr_t user1, uintptr_t user2)
{
    CheckIndex(index, GetItemCount());
    auto item = std::make_unique<CTextItem>();
    item->m_image = std::move(image);
    // An item is either image or text: with an image the given text is dropped.
    if (!item->m_image) item->m_text = text;
    item->m_colour = colour;
    item->m_flags = flags;
    item->m_user1 = user1;
    item->m_user2 = user2;
    item->m_indent = indent;
    m_items.insert(m_items.begin() + index, std::move(item));
    // The selected item moves up one place when the new one goes in at or before it; -1 stays -1,
    // as index is not negative.
    if (m_selectedIndex >= index) ++m_selectedIndex;
    if (m_lockCount > 0) {
        // Recorded indexes at or after the new item move up with it.
        if (m_dirtyLast >= index) ++m_dirtyLast;
        // With 5 to 5 recorded, an insertion at 2 shifts the range to 6 to 6, and WidenDirty then
        // makes it 2 to 6. The INT_MAX test keeps the empty mark from overflowing.
        if (m_dirtyFirst > index && m_dirtyFirst != INT_MAX) ++m_dirtyFirst;
        WidenDirty(index);
        return;
    }
    ItemsChanged(index, {});
}

// Lines hold raw pointers to fragments that the items own, so these must go before the item is
// erased; Relayout still reads the lines it continues from.
void CTextItemModel::RemoveFragmentsFromLines(CTextItem& item)
{
    for (const auto& fragment : item.m_fragments) {
        if (fragment->m_line < 0 || fragment->m_line >= static_cast<int>(m_lines.size())) continue;
        auto& refs = m_lines[fragment->m_line]->m_fragments;
        refs.erase(std::remove(refs.begin(), refs.end(), fragment.get()), refs.end());
    }
}

void CTextItemModel::DeleteItem(int index)
{
    CheckIndex(index, GetItemCount() - 1);
    CTextItem& item = *m_items[index];
    // Taken before the erase, which destroys the fragments; the area is needed to repaint where
    // the item stood.
    const CRect area = item.Area();
    RemoveFragmentsFromLines(item);
    if (m_selected == &item) {
        m_selected = nullptr;
        m_selectedIndex = -1;
    } else if (m_selectedIndex > index) {
        --m_selectedIndex;
    }
    m_items.erase(m_items.begin() + index);
    ++m_generation;
    if (m_lockCount > 0) {
        // With 3 to 6 recorded, deleting 4 leaves 3 to 5. The deleted index is recorded as well,
        // since the item that slid into it must be laid out; past the end, Relayout clamps it.
        if (m_dirtyLast > index) --m_dirtyLast;
        if (m_dirtyFirst > index && m_dirtyFirst != INT_MAX) --m_dirtyFirst;
        WidenDirty(index);
        m_dirtyRect = UnionRect(m_dirtyRect, area);
        return;
    }
    ItemsChanged(index, area);
}

// Deletes at the same index repeatedly, as later items slide down into it. A count reaching past
// the end stops there, and the update scope gives one layout for the lot.
void CTextItemModel::DeleteItems(int first, int count)
{
    BeginUpdate();
    for (int n = 0; n < count && first < GetItemCount(); ++n)
        DeleteItem(first);
    EndUpdate();
}

void CTextItemModel::SetItemText(int index, const std::wstring& text)
{
    CheckIndex(index, GetItemCount() - 1);
    CTextItem& item = *m_items[index];
    const CRect area = item.Area();
    // LayoutText reuses the old rectangle of a one-word item instead of measuring it. Emptying the
    // rectangles forces a measurement of the new text; the area is saved first for the repaint.
    for (auto& fragment : item.m_fragments)
        fragment->m_rect = {};
    item.m_text = text;
    if (m_lockCount > 0) {
        WidenDirty(index);
        m_dirtyRect = UnionRect(m_dirtyRect, area);
        return;
    }
    ItemsChanged(index, area);
}

void CTextItemModel::BeginUpdate()
{
    // A nested scope keeps what the outer one recorded: resetting it would
    // leave the outer scope's changes without a layout.
    if (m_lockCount++ > 0) return;
    m_dirtyFirst = INT_MAX;
    m_dirtyLast = INT_MIN;
    m_dirtyRect = {};
}

// A call without a matching BeginUpdate is ignored, an inner scope just lowers the count, and an
// outer scope that recorded no change does no layout.
void CTextItemModel::EndUpdate()
{
    if (m_lockCount == 0) return;
    if (--m_lockCount > 0 || m_dirtyFirst == INT_MAX) return;
    const CRect invalid = UnionRect(m_dirtyRect, Relayout(m_dirtyFirst, m_dirtyLast));
    m_dirtyFirst = INT_MAX;
    m_dirtyLast = INT_MIN;
    m_dirtyRect = {};
    Repaint(invalid);
}

void CTextItemModel::RedrawItem(const CTextItem* item)
{
    if (item) Repaint(item->Area());
}

void CTextItemModel::SelectItem(const CTextItem* item)
{
    if (item == m_selected) return;
    const CTextItem* old = m_selected;
    // Cleared before the redraw, so that drawing the old item already finds it unselected. A null
    // or inert argument leaves the selection empty.
    m_selected = nullptr;
    RedrawItem(old);
    if (item && !item->IsInert()) {
        m_selected = item;
        RedrawItem(item);
        EnsureVisible(item);
    }
    // The stored index is kept when it still names the selected item, which saves the linear
    // search.
    if (!m_selected)
        m_selectedIndex = -1;
    else if (m_selectedIndex < 0 || m_selectedIndex >= GetItemCount() || m_items[m_selectedIndex].get() != m_selected)
        m_selectedIndex = FindItem(m_selected);
}

void CTextItemModel::SelectItemAt(int index)
{
    if (index == -1) {
        SelectItem(nullptr);
        return;
    }
    CheckIndex(index, GetItemCount() - 1);
    const CTextItem* item = m_items[index].get();
    if (item->IsInert()) {
        m_selectedIndex = -1;
        return;
    }
    SelectItem(item);
    m_selectedIndex = index;
}

void CTextItemModel::EnsureVisible(const CTextItem* item)
{
    if (!item || item->m_fragments.empty()) return;
    // All of it: a move broken after its number shows on two lines.
    const CRect r = item->Area();
    auto inView = [this](int x, int y) {
        return x >= m_view.left && x <= m_view.right && y >= m_view.top && y <= m_view.bottom;
    };
    // Both corners must lie in the view, edges included, so an item taller than the view asks for
    // a scroll even when part of it shows.
    if (inView(r.left, r.top) && inView(r.right, r.bottom)) return;
    // The whole position travels with the request: a 16-bit one would wrap
    // in documents taller than 65,535 pixels.
    m_host.PostScroll(ScrollCode::ThumbPosition, r.top - m_lineGap);
}

// Clamps to the last full page: with a document of 1000 and a view of 300, a request for 900
// becomes 700. ScrollBy then gets the distance from the current top.
void CTextItemModel::ScrollTo(int position)
{
    const int limit = std::max(0, GetDocumentHeight() - m_view.Height());
    position = std::clamp(position, 0, limit);
    m_host.SetScrollInfo(GetDocumentHeight(), m_view.Height(), position);
    ScrollBy(position - m_view.top);
}

void CTextItemModel::OnScroll(ScrollCode code, int position)
{
    const int lines = std::max(1, static_cast<int>(m_lines.size()));
    // A line step is the average line height: 1000 pixels over 40 lines give 25. It is at least 1,
    // so that a step still moves.
    const int step = std::max(1, GetDocumentHeight() / lines);
    const int current = m_host.GetScrollPos();
    int target = current;
    switch (code) {
    case ScrollCode::LineUp: target = current - step; break;
    case ScrollCode::LineDown: target = current + step; break;
    case ScrollCode::PageUp: target = current - m_view.Height(); break;
    case ScrollCode::PageDown: target = current + m_view.Height(); break;
    case ScrollCode::ThumbPosition: target = position; break;
    case ScrollCode::ThumbTrack:
        if (position == current) return;
        target = position;
        break;
    case ScrollCode::Top: target = 0; break;
    // Negative when the document is shorter than the view; ScrollTo clamps it to 0.
    case ScrollCode::Bottom: target = GetDocumentHeight() - m_view.Height(); break;
    default: return;
    }
    ScrollTo(target);
}

// Keeps the overlap of the old and new view by shifting the buffer. From 0 to 300, a delta of 40
// gives the view 40 to 340 and the strip 300 to 340. A move of a whole view height or more leaves
// no overlap, so the full view is drawn.
void CTextItemModel::ScrollBy(int delta)
{
    const CRect old = m_view;
    m_view.Offset(0, delta);
    if (std::abs(delta) < m_view.Height()) {
        if (delta != 0) m_host.ScrollBuffer(delta);
        // Only the strip that came into view is drawn.
        const CRect strip = delta > 0 ? CRect{m_view.left, old.bottom, m_view.right, m_view.bottom}
                                      : CRect{m_view.left, m_view.top, m_view.right, old.top};
        if (!strip.IsEmpty()) m_host.DrawArea(strip);
    } else {
        m_host.DrawArea(m_view);
    }
    m_host.InvalidateArea(m_view);
}

// Also runs from inside Relayout, through SetDocumentHeight, so a correction is posted rather than
// scrolled at once. If the document shrinks to 600 with a view of 300 at 500, the limit is 300 and
// a scroll to the bottom is posted.
void CTextItemModel::UpdateScrollBar()
{
    const int remembered = m_view.top;
    m_host.SetScrollInfo(GetDocumentHeight(), m_view.Height(), m_view.top);
    int position = m_host.GetScrollPos();
    if (position == 0) position = remembered;
    if (position == 0) return;
    const int limit = GetDocumentHeight() - m_view.Height();
    if (limit < 1)
        m_host.PostScroll(ScrollCode::Top, 0);
    else if (position > limit)
        m_host.PostScroll(ScrollCode::Bottom, 0);
}

void CTextItemModel::Initialise(int width, int height)
{
    // Set before the layout, which takes its right limit from the view's width.
    m_view = {0, 0, width, height};
    m_host.RecreateBuffer();
    ResetLayout();
    // Needed although layout may have done it: SetDocumentHeight skips the scroll bar when the
    // height is unchanged, but the page size can still differ.
    UpdateScrollBar();
    Repaint(m_view);
}

void CTextItemModel::SetRightInset(int inset)
{
    inset = std::max(0, inset);
    if (inset == m_rightInset) return;
    m_rightInset = inset;
    // Before the view has a width the inset is just stored, and Initialise lays out with it.
    if (m_view.Width() <= 0) return;
    ResetLayout();
    UpdateScrollBar();
    Repaint(m_view);
}

void CTextItemModel::OnSize(int width, int height)
{
    if (width == m_view.Width() && height == m_view.Height()) return;
    // A new width changes the wrapping, so the old top no longer marks the same text: the view
    // returns to 0 and then seeks the selected item.
    if (width != m_view.Width()) {
        m_view = {0, 0, width, height};
        m_host.RecreateBuffer();
        ResetLayout();
        UpdateScrollBar();
        Repaint(m_view);
        EnsureVisible(m_selected);
        return;
    }
    int top = m_view.top;
    // A taller view is pulled up rather than showing space below the end: at top 700 of 1000,
    // growing from 300 to 400 moves the top to 600.
    if (height > m_view.Height() && top + height > GetDocumentHeight()) top = std::max(0, GetDocumentHeight() - height);
    m_view = {0, top, width, top + height};
    UpdateScrollBar();
    m_host.RecreateBuffer();
    Repaint(m_view);
}

bool CTextItemModel::OnTap(CPoint clientPoint)
{
    if (m_readOnly) return false;
    const CTextFragment* hit = HitTest({clientPoint.x, clientPoint.y + m_view.top});
    if (!hit) return true;
    const CTextItem* item = hit->m_owner;
    if (item->IsInert()) return false;
    // Insertions need no count: items are held by pointer and keep their address, while a deletion
    // frees one.
    const uint64_t generation = m_generation;
    const bool selectable = CanSelectItem(item->m_user1, item->m_user2);
    // The hook may have rebuilt the items: the hit item is then gone.
    if (selectable && generation == m_generation) {
        SelectItem(item);
        OnSelChanged();
    }
    return true;
}

void CTextItemModel::OnDoubleTap(CPoint clientPoint)
{
    if (m_readOnly) return;
    const CTextFragment* hit = HitTest({clientPoint.x, clientPoint.y + m_view.top});
    if (!hit || hit->m_owner->IsInert()) return;
    const CTextItem* item = hit->m_owner;
    // The stored index spares a search when the item is the selected one.
    const int index = item == m_selected && m_selectedIndex >= 0 ? m_selectedIndex : FindItem(item);
    OnItemDblClk(index, *item);
}

} // namespace talvorn
