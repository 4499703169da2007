/*
 * Turns a change of a database into one call per listener, reading the path once beforehand so
 * that all of them get the same value. FollowRemovedGames is the arithmetic a listener needs to
 * carry a kept number over a removal.
 */
#include "databases/DatabaseNotifier.h"

#include "databases/GameDatabase.h"

#include <algorithm>

namespace talvorn {

void CDatabaseNotifier::HeaderReplaced(CGameDatabase& database, int number)
{
    const std::wstring path = database.GetPath();
    m_notifier.Notify([&](IDatabaseListener& listener) { listener.OnHeaderReplaced(path, number); });
}

void CDatabaseNotifier::GameDeleted(CGameDatabase& database, int number, bool removed)
{
    const std::wstring path = database.GetPath();
    m_notifier.Notify([&](IDatabaseListener& listener) { listener.OnGameDeleted(path, number, removed); });
}

void CDatabaseNotifier::GamesRemoved(CGameDatabase& database, const std::vector<int>& removed)
{
    if (removed.empty()) return;
    const std::wstring path = database.GetPath();
    m_notifier.Notify([&](IDatabaseListener& listener) { listener.OnGamesRemoved(path, removed); });
}

int FollowRemovedGames(int number, const std::vector<int>& removed)
{
    if (number < 0) return number;
    // The removed numbers below this one are the shift: with 2, 5 and 9 removed, 7 lands on place
    // 2 and becomes 5, while 5 is found itself and gives -1.
    const auto place = std::lower_bound(removed.begin(), removed.end(), number);
    if (place != removed.end() && *place == number) return -1;
    return number - static_cast<int>(place - removed.begin());
}

} // namespace talvorn
