#pragma once

#include <string_view>

namespace talvorn {

// A game's result, as the rules find it after a move and as a game's header
// holds it. Ongoing also stands for an unknown result ("*"). The numbers are
// the ones the game forms store.
enum class GameResult : int {
    Ongoing = -1,
    BlackWins = 0,
    Draw = 1,
    WhiteWins = 2,
};

// The result of a stored number: 0, 1 and 2 are themselves, any other
// number (-1, 3, 255 ...) is ongoing.
GameResult GameResultFromNumber(int number);
// The number a result is stored as, -1 for ongoing.
constexpr int GameResultNumber(GameResult result) { return static_cast<int>(result); }
const wchar_t* GameResultText(GameResult result);
// "1-0", "0-1", "1/2-1/2"; anything else is ongoing.
GameResult GameResultFromText(std::wstring_view text);

} // namespace talvorn
