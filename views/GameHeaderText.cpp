/*
 * Joins a game's header fields into two lines, leaving out the separators of most empty fields.
 */
#include "views/GameHeaderText.h"

#include "core/chess/GameHeader.h"
#include "core/pgn/PgnWriter.h"

namespace talvorn {

std::wstring BuildGameHeaderText(const CGameHeader& header)
{
    std::wstring text = header.GetWhite();
    if (const std::wstring black = header.GetBlack(); !black.empty()) text += L" - " + black;
    if (const GameResult result = header.GetResult(); result != GameResult::Ongoing) {
        text += L' ';
        // A draw is written in the short form, not as PGN's "1/2-1/2".
        text += result == GameResult::Draw ? L"1/2" : PgnResultText(GameResultNumber(result));
    }
    // Added even when nothing follows, so the text has two lines in every case.
    text += L"\r\n";
    const std::wstring event = header.GetEvent();
    text += event;
    if (const std::wstring round = header.GetRoundText(); !round.empty()) text += L"(" + round + L")";
    const CDateRecord date = header.GetDate();
    if (date.m_year != 0 || date.m_month != 0 || date.m_day != 0) {
        if (!event.empty()) text += L", ";
        // A date with only a year is written as the bare number; a known month or day brings in
        // the dotted form.
        if (date.m_month != 0 || date.m_day != 0)
            date.AppendFormatted(text, kDateOrderDayMonthYear, L'.');
        else
            text += std::to_wstring(date.m_year);
    }
    return text;
}

} // namespace talvorn
