/*
 * Turns a time control into row texts and flags and back again. SetTimeControl fills the rows from
 * the periods and GetTimeControl collects periods from the rows; a click on an "all" box runs one
 * after the other, so that the rows below follow the change. Periods hold milliseconds, while the
 * edits show whole minutes.
 */
#include "dialogs/TimeControlRows.h"

#include <algorithm>
#include <cwctype>

namespace talvorn {

bool IsFinalPeriod(const TimeControlPeriod& period) { return period.moves == 0 && period.time != 0; }

int EditNumber(const std::wstring& text)
{
    long long value = 0;
    for (wchar_t c : text) {
        if (!std::iswdigit(c)) break;
        value = value * 10 + (c - L'0');
        // Tested after each digit, so value cannot overflow however many digits follow.
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

void CTimeControlRow::SetPeriod(const TimeControlPeriod& period, bool firstRow)
{
    m_firstRow = firstRow;
    m_all = IsFinalPeriod(period);
    m_allVisible = !firstRow;
    m_movesVisible = !m_all;
    // A final period leaves the hidden moves text alone, so unticking "all" can bring the earlier
    // number back.
    if (!m_all) m_moves = std::to_wstring(period.moves);
    m_minutes = std::to_wstring(period.time / 1000 / 60);
}

void CTimeControlRow::SetNoPeriod()
{
    m_firstRow = true;
    m_all = false;
    m_allVisible = false;
    m_movesVisible = true;
    m_moves.clear();
    m_minutes.clear();
}

TimeControlPeriod CTimeControlRow::ReadPeriod() const
{
    TimeControlPeriod period;
    period.moves = !m_firstRow && m_all ? 0 : EditNumber(m_moves);
    // The product is formed in long long; from 35792 minutes on it is capped at 0x7FFFFFFF.
    period.time = static_cast<int32_t>(std::min<long long>(EditNumber(m_minutes) * 60000LL, 0x7FFFFFFF));
    return period;
}

CRect CTournClockRows::RowRect(int index, int rows, int width, int height)
{
    // A height of 100 with 3 rows gives steps of 33, so the last row ends at 99.
    const int step = rows > 0 ? height / rows : 0;
    return {0, index * step, width, (index + 1) * step};
}

void CTournClockRows::SetTimeControl(const CTimeControl& timeControl)
{
    if (m_rows.empty()) return;
    const int periods = timeControl.GetSize();
    const int rows = static_cast<int>(m_rows.size());
    // Without any period the first row shows empty edits and the others
    // hide: there is no last period to repeat.
    if (periods == 0) {
        m_rows[0].SetNoPeriod();
        m_rows[0].m_visible = true;
        for (int i = 1; i < rows; ++i)
            m_rows[static_cast<size_t>(i)].m_visible = false;
        return;
    }
    int i = 0;
    bool final = false;
    for (; i < periods && i < rows; ++i) {
        CTimeControlRow& row = m_rows[static_cast<size_t>(i)];
        const TimeControlPeriod& period = timeControl.GetAt(i);
        row.SetPeriod(period, i == 0);
        row.m_visible = true;
        if (IsFinalPeriod(period)) {
            final = true;
            // The break skips the loop's own increment; without this step the loop below would
            // hide the final row too.
            ++i;
            break;
        }
    }
    for (; i < rows; ++i) {
        CTimeControlRow& row = m_rows[static_cast<size_t>(i)];
        if (final) {
            row.m_visible = false;
        } else {
            // Without a final period the last one repeats: periods of 40 and 20 moves fill three
            // rows as 40, 20, 20.
            row.SetPeriod(timeControl.GetAt(periods - 1), i == 0);
            row.m_visible = true;
        }
    }
}

CTimeControl CTournClockRows::GetTimeControl() const
{
    CTimeControl timeControl;
    for (const CTimeControlRow& row : m_rows) {
        const TimeControlPeriod period = row.ReadPeriod();
        // A row without time is skipped and does not end the list, so later rows move up when the
        // stack is filled again.
        if (period.time == 0) continue;
        timeControl.Add(period);
        if (IsFinalPeriod(period)) break;
    }
    return timeControl;
}

void CTournClockRows::OnAllClicked(int index, bool ticked)
{
    if (index < 0 || static_cast<size_t>(index) >= m_rows.size()) return;
    CTimeControlRow& row = m_rows[static_cast<size_t>(index)];
    row.m_all = ticked;
    row.m_movesVisible = !ticked;
    // With 0 moves, a row that has time would read back as a final period and be ticked again at
    // once.
    if (!ticked && EditNumber(row.m_moves) == 0) row.m_moves = L"20";
    SetTimeControl(GetTimeControl());
}

} // namespace talvorn
