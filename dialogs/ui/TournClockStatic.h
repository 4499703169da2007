#pragma once
// The tournament time-control editor: a stack of rows (CTimeControlStatic),
// each "[all] <moves> in <minutes> min", over the window-free rows of
// dialogs/TimeControlRows.h, which decide what each row shows.

#include "dialogs/TimeControlRows.h"
#include "widgets/ui/DrawnWindow.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <vector>

namespace talvorn {

class CSpinEdit;
class CTournClockStatic;

class CTimeControlStatic : public CDrawnWindow {
public:
    static constexpr int kAllBox = 126;
    static constexpr int kMovesEdit = 1138;
    static constexpr int kMinutesEdit = 1139;

    CTimeControlStatic(CTournClockStatic& owner, int index, const wxRect& rect);

    // Shows the row's state.
    void ShowRow(const CTimeControlRow& row);
    // Reads what the user typed into the row's state.
    void ReadRow(CTimeControlRow& row) const;

    wxCheckBox* AllBox() const { return m_all; }
    CSpinEdit* MovesEdit() const { return m_moves; }
    CSpinEdit* MinutesEdit() const { return m_minutes; }
    // Places the row's controls in `width`, on a second line where one is
    // too narrow for them.
    void Flow(int width);
    // The width and height the row's controls take as last placed.
    wxSize NeededSize() const { return m_needed; }

private:
    void FitControls();
    void Render(wxDC& dc, const wxSize& size) override;

    CTournClockStatic& m_owner;
    int m_index;
    wxCheckBox* m_all = nullptr;
    CSpinEdit* m_moves = nullptr;
    wxStaticText* m_in = nullptr;
    CSpinEdit* m_minutes = nullptr;
    wxStaticText* m_min = nullptr;
    wxSize m_needed;
    int m_lineHeight = 0;
};

class CTournClockStatic : public wxWindow {
public:
    CTournClockStatic(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, int rows = 3);

    void SetTimeControl(const CTimeControl& timeControl);
    CTimeControl GetTimeControl();
    // The row's "all" box was clicked.
    void OnAllClicked(int index);

    const std::vector<CTimeControlStatic*>& Rows() const { return m_rowWindows; }
    const CTournClockRows& Model() const { return m_rows; }
    // Places each row's controls in `width`; the size that shows every row
    // whole, one under the other.
    wxSize FlowRows(int width);

private:
    void ReadRows();
    void ShowRows();

    CTournClockRows m_rows;
    std::vector<CTimeControlStatic*> m_rowWindows;
};

} // namespace talvorn
