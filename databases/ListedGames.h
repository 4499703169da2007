#pragma once
// Stepping through the games a list shows: "Next Game" and "Previous Game"
// walk the list the games dialog left behind. Ordering a list by game number.

#include <memory>

namespace talvorn {

class CGameDatabase;
class CGameIndexList;

// The game number listed step (+1 or -1) places from number, wrapping at both
// ends and passing over text records. -1 when the list is empty, number is not
// listed, or the walk comes back to number without meeting a game.
int FindNextListedGame(CGameDatabase& database, const CGameIndexList& list, int number, int step);

// A new list of the same games ordered by game number, read from no header: a
// list of all the database's games becomes the live list of all games (or
// all games reversed), any other a sorted copy.
std::unique_ptr<CGameIndexList> SortByGameNumber(CGameDatabase& database, const CGameIndexList& list, bool ascending);

} // namespace talvorn
