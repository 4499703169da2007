#pragma once
// The list of move lines of the line-selection dialogs: row 0 the line from
// the start index, then one row per variation of the move at the start index,
// each at most `m_movesPerRow` moves from `m_moveNumber`. A tap on a row (after
// it is selected) or Enter tells the parent with EVT_MOVE_LINES_CHOSEN (the
// list's id, notification code 0x804D as the event's integer).

#include "core/chess/MoveLine.h"

#include <wx/event.h>
#include <wx/vlbox.h>

#include <string>
#include <vector>

namespace talvorn {

inline constexpr int kMoveLinesChosenCode = 0x804D;

wxDECLARE_EVENT(EVT_MOVE_LINES_CHOSEN, wxCommandEvent);

class CMoveLinesListBox : public wxVListBox {
public:
    CMoveLinesListBox(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);

    CMoveLine* m_line = nullptr;
    int m_startIndex = 0;
    int m_moveNumber = 0;
    int m_movesPerRow = 5;

    // Refills the rows from the fields and selects row 0.
    void FillLines();
    const std::vector<std::wstring>& Rows() const { return m_rows; }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    void TellChosen();

    std::vector<std::wstring> m_rows;
};

} // namespace talvorn
