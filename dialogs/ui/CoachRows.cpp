#include "dialogs/ui/CoachRows.h"

#include "platform/ScreenMetrics.h"

#include <algorithm>

namespace talvorn {

bool ArrangeCoachRows(wxWindow& dialog, const CCoachRows& rows, const wxSize& room, int widest)
{
    if (rows.m_text == nullptr || rows.m_buttons[0] == nullptr || rows.m_buttons[1] == nullptr) return false;
    const int margin = ScaleX(4);
    const int width = std::max(std::min(room.x, widest), 4 * margin);
    const int inner = width - 2 * margin;
    wxSize button(0, 0);
    for (const wxWindow* each : rows.m_buttons)
        button.IncTo(each->GetBestSize());
    const bool sideBySide = 2 * button.x + 3 * margin <= width;
    const int buttonsHeight = sideBySide ? button.y : 2 * button.y + margin;
    int textHeight = rows.m_textHeight(inner);
    bool middle = rows.m_middle != nullptr;
    const int middleHeight = middle ? std::max(rows.m_middle->GetSize().y, rows.m_middle->GetBestSize().y) : 0;
    const auto height = [&] {
        return margin + textHeight + margin + (middle ? middleHeight + margin : 0) + buttonsHeight + margin;
    };
    if (height() > room.y && middle && rows.m_middleGivesWay) middle = false;
    if (height() > room.y && rows.m_leastTextHeight >= 0)
        textHeight = std::max(rows.m_leastTextHeight, textHeight - (height() - room.y));

    if (rows.m_picture != nullptr) rows.m_picture->Hide();
    int y = margin;
    rows.m_text->SetSize(margin, y, inner, textHeight);
    y += textHeight + margin;
    if (rows.m_middle != nullptr) {
        rows.m_middle->Show(middle);
        if (middle) {
            rows.m_middle->SetSize(margin, y, inner, middleHeight);
            y += middleHeight + margin;
        }
    }
    if (sideBySide) {
        const int each = (width - 3 * margin) / 2;
        rows.m_buttons[0]->SetSize(margin, y, each, button.y);
        rows.m_buttons[1]->SetSize(width - margin - each, y, each, button.y);
    } else {
        rows.m_buttons[0]->SetSize(margin, y, inner, button.y);
        rows.m_buttons[1]->SetSize(margin, y + button.y + margin, inner, button.y);
    }
    dialog.SetClientSize(width, height());
    return height() <= room.y && width <= room.x;
}

} // namespace talvorn
