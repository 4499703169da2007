#include "views/GameHeaderText.h"

#include "core/chess/GameHeader.h"
#include "core/pgn/PgnWriter.h"

namespace talvorn {

std::wstring BuildGameHeaderText(const CGameHeader& header)
{
    std::wstring text = header.GetWhite();
    if (const std::wstring black = header.GetBlack(); !black.empty()) text += L" - " + black;
    if (const int result = header.GetResult(); result != 3 && result != kResultUnknown) {
        text += L' ';
        text += result == kResultDraw ? L"1/2" : PgnResultText(result);
    }
    text += L"\r\n";
    const std::wstring event = header.GetEvent();
    text += event;
    if (const std::wstring round = header.GetRoundText(); !round.empty()) text += L"(" + round + L")";
    const CDateRecord date = header.GetDate();
    if (date.m_year != 0 || date.m_month != 0 || date.m_day != 0) {
        if (!event.empty()) text += L", ";
        if (date.m_month != 0 || date.m_day != 0)
            date.AppendFormatted(text, kDateOrderDayMonthYear, L'.');
        else
            text += std::to_wstring(date.m_year);
    }
    return text;
}

} // namespace talvorn
