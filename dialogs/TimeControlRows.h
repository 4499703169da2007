#pragma once
// The time-control editors without windows: a row edits one period (a number
// of moves, or with its "all" box ticked the rest of the game, in a number of
// minutes); a stack of rows edits a whole tournament time control. The rows
// hold what their controls show (texts, ticks, visibility); the windows of
// dialogs/ui copy it to and from their controls.

#include "core/chess/TimeControl.h"
#include "platform/Geometry.h"

#include <string>
#include <vector>

namespace talvorn {

// A period lasts to the end of the game when it has no moves but some time.
bool IsFinalPeriod(const TimeControlPeriod& period);
// The number an edit's text begins with; 0 when empty or not a number.
int EditNumber(const std::wstring& text);

struct CTimeControlRow {
    bool m_visible = true;
    bool m_firstRow = false;
    bool m_all = false;
    bool m_allVisible = true;
    bool m_movesVisible = true;
    std::wstring m_moves;
    std::wstring m_minutes;

    void SetPeriod(const TimeControlPeriod& period, bool firstRow);
    // Row 1 of a time control without any period: empty edits.
    void SetNoPeriod();
    // The period the row stands for, as the stack reads it.
    TimeControlPeriod ReadPeriod() const;
};

class CTournClockRows {
public:
    explicit CTournClockRows(int rows = 3) : m_rows(static_cast<size_t>(rows)) { }

    // Row i of R in a client area of width W and height H: top i * (H / R),
    // bottom (i + 1) * (H / R), integer division.
    static CRect RowRect(int index, int rows, int width, int height);

    void SetTimeControl(const CTimeControl& timeControl);
    CTimeControl GetTimeControl() const;
    // The row's "all" box was ticked or cleared by the user.
    void OnAllClicked(int row, bool ticked);

    std::vector<CTimeControlRow> m_rows;
};

} // namespace talvorn
