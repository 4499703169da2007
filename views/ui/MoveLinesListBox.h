#pragma once
// The list of move lines the line-selection dialogs show: row 0 a line of
// the game from a start move, then one row per variation of that move, five
// moves a row by default. Rows are drawn with figurines; a tap on a row
// (after selecting it) or Enter posts EVT_MOVE_LINE_CHOSEN to the parent.

#include "core/chess/MoveTextFormatter.h"
#include "views/MoveLinesRows.h"

#include <wx/font.h>
#include <wx/vlbox.h>

#include <string>
#include <vector>

namespace talvorn {

// The chosen-row notification: id and int the list's id, extra long the
// notification code, event object the list.
wxDECLARE_EVENT(EVT_MOVE_LINE_CHOSEN, wxCommandEvent);
inline constexpr int kMoveLineChosenCode = 0x804D;

class CMoveLinesListBox : public wxVListBox {
public:
    // Made empty; the dialog hands it the lines once it knows the game.
    CMoveLinesListBox(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0);

    // Shows the rows of the lines (the line is not owned and must outlive
    // the rows) and selects the first.
    void ShowLines(const CMoveLinesSource& lines);
    // The stored row texts (figurines removed).
    const std::vector<std::wstring>& GetRowTexts() const { return m_rows; }
    void SetFigurineFont(const wxFont& font) { m_figurineFont = font; }

    // Draws one row into the rectangle as the list does.
    void DrawRow(wxDC& dc, const wxRect& rect, size_t row, bool selected) const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const override;
    wxCoord OnMeasureItem(size_t row) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t row) const override;

private:
    void FillLines();
    void PostChosen();
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    CMoveLinesSource m_lines;
    CMoveTextFormatter m_formatter;
    std::vector<std::wstring> m_rows;
    wxFont m_figurineFont;
};

} // namespace talvorn
