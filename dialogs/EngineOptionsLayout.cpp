/*
 * Computes the rectangles of a form of engine options from top to bottom. AddOptions passes each
 * option to the method for its type, which places the control at the cursor m_x, m_y and moves the
 * cursor down to the next row. Ids count every item, labels included, while option indices count
 * only the input controls, so the order of the calls fixes both numberings.
 */
#include "dialogs/EngineOptionsLayout.h"

#include <algorithm>

namespace talvorn {

CEngineFormMetrics CEngineFormMetrics::ForDpi(int dpiX, int dpiY)
{
    CEngineFormMetrics metrics;
    // The 6 added before multiplying by 8 amounts to the 48 added in the lines below, half the
    // divisor, and so rounds to the nearest pixel: 96 DPI gives 816 / 96 = 8, and 144 DPI gives
    // 1200 / 96 = 12.
    metrics.m_leftMargin = metrics.m_topMargin = (dpiX + 6) * 8 / 96;
    metrics.m_gap = (dpiX + 12) * 4 / 96;
    metrics.m_rowHeight = metrics.m_checkRowHeight = (dpiY * 20 + 48) / 96;
    metrics.m_labelWidth = (dpiX * 72 + 48) / 96;
    metrics.m_textWidth = (dpiX * 148 + 48) / 96;
    metrics.m_numberWidth = (dpiX * 48 + 48) / 96;
    return metrics;
}

CEngineOptionsLayout::CEngineOptionsLayout(const CEngineFormMetrics& metrics, int top)
    : m_metrics(metrics), m_x(metrics.m_leftMargin), m_y(top)
{ }

// Callers complete the item through the returned reference before they add another, so no
// reference is held while m_items grows.
CEngineFormItem& CEngineOptionsLayout::Add(EngineFormControl kind, const CRect& rect, const std::wstring& text)
{
    CEngineFormItem& item = m_items.emplace_back();
    item.m_kind = kind;
    item.m_id = m_nextId++;
    item.m_rect = rect;
    item.m_text = text;
    return item;
}

// Leaves the cursor and the option index alone, so the input control that follows shares the
// label's row.
void CEngineOptionsLayout::AddLabel(const std::wstring& name)
{
    Add(EngineFormControl::Label, CRect::FromSize(m_x, m_y, m_metrics.m_labelWidth, m_metrics.m_rowHeight),
        name + L":");
}

void CEngineOptionsLayout::AddCheck(const std::wstring& name)
{
    // A check carries its own text and needs no label. It also adds no gap, so at 96 DPI the next
    // row starts 20 pixels lower, against 24 after the other kinds.
    CEngineFormItem& item =
        Add(EngineFormControl::Check, CRect::FromSize(m_x, m_y, 1, m_metrics.m_checkRowHeight), name);
    item.m_option = m_nextOption++;
    item.m_stretch = true;
    m_y += m_metrics.m_checkRowHeight;
    m_x = m_metrics.m_leftMargin;
}

void CEngineOptionsLayout::AddNumber(const std::wstring& name, int minimum, int maximum, bool range)
{
    AddLabel(name);
    const int x = m_x + m_metrics.m_labelWidth + m_metrics.m_gap;
    CEngineFormItem& item =
        Add(EngineFormControl::Number, CRect::FromSize(x, m_y, m_metrics.m_numberWidth, m_metrics.m_rowHeight), {});
    item.m_option = m_nextOption++;
    // Equal bounds, such as 0 and 0, leave no range to enforce even when the engine gave them.
    item.m_range = range && minimum != maximum;
    item.m_min = minimum;
    item.m_max = maximum;
    m_y += m_metrics.m_rowHeight + m_metrics.m_gap;
    m_x = m_metrics.m_leftMargin;
}

void CEngineOptionsLayout::AddText(const std::wstring& name)
{
    AddLabel(name);
    const int x = m_x + m_metrics.m_labelWidth + m_metrics.m_gap;
    CEngineFormItem& item =
        Add(EngineFormControl::Text, CRect::FromSize(x, m_y, m_metrics.m_textWidth, m_metrics.m_rowHeight), {});
    item.m_option = m_nextOption++;
    item.m_stretch = true;
    m_y += m_metrics.m_rowHeight + m_metrics.m_gap;
    m_x = m_metrics.m_leftMargin;
}

void CEngineOptionsLayout::AddCombo(const std::wstring& name, const std::vector<std::wstring>& values)
{
    AddLabel(name);
    const int x = m_x + m_metrics.m_labelWidth + m_metrics.m_gap;
    // The height includes room for the drop-down list: 3 values give 4 rows, and 10 values are
    // held to 6. The cursor still moves by a single row, so the next control lies under the closed
    // combo.
    const int rows = std::min(static_cast<int>(values.size()) + 1, 6);
    CEngineFormItem& item =
        Add(EngineFormControl::Combo, CRect::FromSize(x, m_y, m_metrics.m_textWidth, m_metrics.m_rowHeight * rows), {});
    item.m_option = m_nextOption++;
    item.m_stretch = true;
    item.m_values = values;
    m_y += m_metrics.m_rowHeight + m_metrics.m_gap;
    m_x = m_metrics.m_leftMargin;
}

void CEngineOptionsLayout::AddOptions(const std::vector<CEngineOption>& options)
{
    for (const CEngineOption& option : options) {
        switch (option.m_type) {
        case kOptionSpin: AddNumber(option.m_name, option.m_min, option.m_max, option.m_rangeGiven); break;
        case kOptionCheck: AddCheck(option.m_name); break;
        case kOptionString: AddText(option.m_name); break;
        case kOptionCombo: AddCombo(option.m_name, option.m_values); break;
        // Other types get neither an item nor an option index: a spin and a check with such an
        // option between them receive consecutive indices. m_option therefore counts placed
        // controls, not positions in the options vector.
        default: break;
        }
    }
}

} // namespace talvorn
