/*
 * Fits a dialog's text, optional middle row and two buttons into a given room. ArrangeCoachRows
 * measures first, then gives up height in a set order (the middle row, then the text), places the
 * rows downwards with a running y and sizes the client area to them. The rows are placed even when
 * the answer is false, save where the text or a button is missing.
 */
#include "dialogs/ui/CoachRows.h"

#include "platform/ScreenMetrics.h"

#include <wx/control.h>

#include <algorithm>

namespace talvorn {

bool ArrangeCoachRows(wxWindow& dialog, const CCoachRows& rows, const wxSize& room, int widest)
{
    if (rows.m_text == nullptr || rows.m_buttons[0] == nullptr || rows.m_buttons[1] == nullptr) return false;
    const int margin = ScaleX(4);
    // The width is at least four margins, so the inner width stays positive even in a room without
    // width; the last test then answers false.
    const int width = std::max(std::min(room.x, widest), 4 * margin);
    const int inner = width - 2 * margin;
    wxSize button(0, 0);
    for (const wxWindow* each : rows.m_buttons)
        button.IncTo(each->GetBestSize());
    // With buttons 75 wide and a margin of 4 the pair needs 2 * 75 + 3 * 4 = 162; at 161 they are
    // stacked.
    const bool sideBySide = 2 * button.x + 3 * margin <= width;
    const int buttonsHeight = sideBySide ? button.y : 2 * button.y + margin;
    const wxSize text = rows.m_textSize(inner);
    int textHeight = text.y;
    bool middle = rows.m_middle != nullptr;
    wxSize middleSize(0, 0);
    if (middle && rows.m_middleSize)
        middleSize = rows.m_middleSize(inner);
    else if (middle)
        middleSize = wxSize(rows.m_middle->GetBestSize().x,
                            std::max(rows.m_middle->GetSize().y, rows.m_middle->GetBestSize().y));
    const int middleHeight = middleSize.y;
    const auto height = [&] {
        return margin + textHeight + margin + (middle ? middleHeight + margin : 0) + buttonsHeight + margin;
    };
    // With a margin of 4, text 60, middle 20 and buttons 24 high the sum is 120. In a room 100
    // high, dropping the middle row leaves 96, which fits; if it must stay, the text is lowered by
    // the 20 over to 40, but not below m_leastTextHeight.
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
    // A button is as wide as it must be for its caption and the toolkit's
    // padding, which its best size (a default width) may exceed.
    const int buttonWidth = sideBySide ? (width - 3 * margin) / 2 : inner;
    const bool captionsWhole = std::all_of(std::begin(rows.m_buttons), std::end(rows.m_buttons), [&](wxWindow* each) {
        return each->GetTextExtent(wxControl::RemoveMnemonics(each->GetLabel())).x + ScaleX(12) <= buttonWidth;
    });
    // A middle row that stretches (the result bar) reads at any width.
    const bool middleWhole = !middle || !rows.m_middleSize || middleSize.x <= inner;
    const bool whole = text.x <= inner && captionsWhole && middleWhole;
    return whole && height() <= room.y && width <= room.x;
}

} // namespace talvorn
