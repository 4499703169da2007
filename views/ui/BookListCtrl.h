#pragma once
// The book move list (child 143 of the book pane): a CListCtrlEx under the
// settings name "BookList" that shows a CBookListModel. In report view six
// columns (Move, N, %, Elo, Year, W/D/L(%); the last two start hidden), as
// wide as their text in the list's font (the moves shown and the titles); in
// list view the moves alone in columns of 70 pixels (at 96 dpi). A tap plays
// the move (one-click activation), a tap on a title sorts, the row menu is
// menu 239.

#include "views/book/BookListModel.h"
#include "widgets/ui/ListCtrlEx.h"

namespace talvorn {

inline constexpr int kBookListId = 143;
inline constexpr uint32_t kBookListMenu = 239;

class CBookListCtrl : public CListCtrlEx {
public:
    CBookListCtrl(wxWindow* parent, wxWindowID id, CBookListModel& model,
                  const CResourceChain& chain = CResourceChain::Program());
    ~CBookListCtrl() override;

    CBookListModel& Model() { return m_model; }

    // The report with its columns (their stored state applied the first
    // time), or the plain list of moves.
    void SetStatisticsView(bool statistics);
    // The stored columns and sort state; without a stored sort column, N
    // descending.
    void LoadColumns(const CSettingsStore& store);

    // Where the row menu's commands and states go (the pane's route).
    void SetMenuTarget(CCmdTarget* target) { m_menuTarget = target; }

    CListCell GetCell(int row, int column) const override;
    void OnActivate(int row) override;
    void OnColumnClick(int column) override;
    unsigned GetContextMenuId() const override { return kBookListMenu; }
    CCmdTarget* GetContextMenuTarget() const override { return m_menuTarget; }

private:
    void ShowSortState();

    CBookListModel& m_model;
    CCmdTarget* m_menuTarget = nullptr;
    // The stored column state waits for the first switch to the report.
    bool m_columnsPending = true;
};

} // namespace talvorn
