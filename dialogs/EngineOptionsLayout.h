#pragma once
// The engine options form without windows: where each run-time control of
// the Parameters page goes. Every option with a control gets one row: a
// check box, or a label and a number edit, a text edit or a drop-down list.
// Sizes come from the screen's dots per inch; window ids count from 40000.

#include "engineplay/EngineOption.h"
#include "platform/Geometry.h"

#include <string>
#include <vector>

namespace talvorn {

struct CEngineFormMetrics {
    int m_leftMargin = 8;
    int m_topMargin = 8;
    int m_gap = 4;
    int m_rowHeight = 20;
    int m_checkRowHeight = 20;
    int m_labelWidth = 72;
    int m_textWidth = 148;
    int m_numberWidth = 48;

    static CEngineFormMetrics ForDpi(int dpiX, int dpiY);
};

enum class EngineFormControl { Check, Label, Number, Text, Combo };

struct CEngineFormItem {
    EngineFormControl m_kind = EngineFormControl::Label;
    int m_id = 0;
    // In the form's client coordinates; a combo's height is its drop-down's.
    CRect m_rect;
    std::wstring m_text;
    // The index among the options that have controls; -1 for a label.
    int m_option = -1;
    // Check boxes go to the right edge less the left margin, text edits and
    // combos to it less the standard margin.
    bool m_stretch = false;
    int m_min = 0;
    int m_max = 0;
    bool m_range = false;
    std::vector<std::wstring> m_values;
};

inline constexpr int kFirstEngineFormId = 40000;

class CEngineOptionsLayout {
public:
    CEngineOptionsLayout(const CEngineFormMetrics& metrics, int top);

    void AddCheck(const std::wstring& name);
    void AddNumber(const std::wstring& name, int minimum, int maximum, bool range);
    void AddText(const std::wstring& name);
    void AddCombo(const std::wstring& name, const std::vector<std::wstring>& values);
    // One row per option by kind; other kinds add nothing.
    void AddOptions(const std::vector<CEngineOption>& options);

    const std::vector<CEngineFormItem>& Items() const { return m_items; }
    // The bottom of the last row.
    int Bottom() const { return m_y; }

private:
    CEngineFormItem& Add(EngineFormControl kind, const CRect& rect, const std::wstring& text);
    void AddLabel(const std::wstring& name);

    CEngineFormMetrics m_metrics;
    int m_x;
    int m_y;
    int m_nextId = kFirstEngineFormId;
    int m_nextOption = 0;
    std::vector<CEngineFormItem> m_items;
};

} // namespace talvorn
