#pragma once
// The header of the program's report lists: column titles in display order,
// an arrow on the column that sorts the list, an edge drag that resizes a
// column, a title drag that moves it, a tap that asks the list to sort by it,
// and on a right click menu 228 ("Optimise Columns", "Optimise Headers", then
// one check item per column that hides or shows it).

#include "widgets/ListColumnState.h"
#include "platform/CmdTarget.h"
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"

#include <wx/bitmap.h>
#include "widgets/ui/DrawnWindow.h"

#include <string>
#include <vector>

namespace talvorn {

class CListCtrlEx;

class CSortHeaderCtrl : public CDrawnWindow, public CCmdTarget {
public:
    CSortHeaderCtrl(CListCtrlEx& list, const CResourceChain& chain);
    ~CSortHeaderCtrl() override;

    // Returns the previous sort column; -1 for none.
    int SetSortColumn(int column, bool ascending);
    // The column's mark: -1 not sorted, 0 ascending, 1 descending.
    int GetSortMark(int column) const;
    // Arrows of side a, triangles in the button-text colour on magenta.
    void CreateArrowBitmaps(int side);
    const wxBitmap& GetArrow(bool ascending) const { return ascending ? m_ascending : m_descending; }

    void Render(wxDC& dc, const wxSize& size) override;
    // The column whose title or right edge is at x; -1 when none.
    int ColumnAt(int x) const;
    int EdgeAt(int x) const;
    // The header menu's items: menu 228 and one per column.
    std::vector<CMenuItemData> MakeMenuItems() const;

    // The column the keys act on: the sort column when the header takes the
    // focus, else the first one shown; -1 while no column is shown.
    int GetCurrentColumn() const;
    // Keys as the header gets them (tests send them here too); false for a
    // key it leaves to others.
    bool HandleKey(int keyCode);
    // Whether the header has the focus of its window.
    bool HasKeys() const;
    // The current column's frame: the theme's selection colour, readable on
    // the header's face.
    static wxColour FocusMarkColour();

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void EndDrag();
    // The shown columns in display order.
    std::vector<int> ShownColumns() const;
    void MakeCurrent(int column);
    void BringIntoView(int column);
    void FollowListInTabOrder();

    CListCtrlEx& m_list;
    const CResourceChain& m_chain;
    wxBitmap m_ascending;
    wxBitmap m_descending;
    int m_arrowSide = 0;
    enum class Drag { None, Resize, Move } m_drag = Drag::None;
    int m_dragColumn = -1;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
    bool m_dragMoved = false;
    int m_current = -1;
    unsigned long m_tabHandler = 0;
};

} // namespace talvorn
