/*
 * Maps results between stored numbers, the enum and text, with every unknown input falling back to
 * ongoing so that no caller has to handle an error.
 */
#include "core/chess/GameResult.h"

namespace talvorn {

GameResult GameResultFromNumber(int number)
{
    switch (number) {
    case 0: return GameResult::BlackWins;
    case 1: return GameResult::Draw;
    case 2: return GameResult::WhiteWins;
    default: return GameResult::Ongoing;
    }
}

const wchar_t* GameResultText(GameResult result)
{
    switch (result) {
    case GameResult::BlackWins: return L"0-1";
    case GameResult::Draw: return L"1/2-1/2";
    case GameResult::WhiteWins: return L"1-0";
    default: return L"*";
    }
}

// The text must match exactly: "1-0" with a blank before it is ongoing.
GameResult GameResultFromText(std::wstring_view text)
{
    if (text == L"1-0") return GameResult::WhiteWins;
    if (text == L"0-1") return GameResult::BlackWins;
    if (text == L"1/2-1/2") return GameResult::Draw;
    return GameResult::Ongoing;
}

} // namespace talvorn
