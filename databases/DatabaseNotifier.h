#pragma once
// The notifier of the game databases: whoever changes a database's games
// through the games list tells it here, and whoever keeps game numbers of
// that database (the main frame's current game) follows. Each change names
// the database by its path; calls pass on at once, on the user-interface
// thread, in subscription order.

#include "platform/Notifier.h"

#include <string>
#include <vector>

namespace talvorn {

class CGameDatabase;

class IDatabaseListener {
public:
    // The header of game `number` was written.
    virtual void OnHeaderReplaced(const std::wstring& /*path*/, int /*number*/) { }
    // Delete Game on `number`: `removed` when the database took the game
    // out (the later games are renumbered down by one), otherwise it
    // toggled the game's deletion mark.
    virtual void OnGameDeleted(const std::wstring& /*path*/, int /*number*/, bool /*removed*/) { }
    // Games taken out together; `removed` in ascending order.
    virtual void OnGamesRemoved(const std::wstring& /*path*/, const std::vector<int>& /*removed*/) { }

protected:
    ~IDatabaseListener() = default;
};

class CDatabaseNotifier {
public:
    explicit CDatabaseNotifier(CMessageQueue& queue = CMessageQueue::Main()) : m_notifier(queue) { }

    [[nodiscard]] CSubscription Subscribe(IDatabaseListener& listener) { return m_notifier.Subscribe(listener); }
    size_t GetSubscriberCount() const { return m_notifier.GetCount(); }

    void HeaderReplaced(CGameDatabase& database, int number);
    void GameDeleted(CGameDatabase& database, int number, bool removed);
    void GamesRemoved(CGameDatabase& database, const std::vector<int>& removed);

private:
    CNotifier<IDatabaseListener> m_notifier;
};

// A game number after removals: -1 when it was removed itself, else lowered
// by the removed numbers below it. `removed` ascending.
int FollowRemovedGames(int number, const std::vector<int>& removed);

} // namespace talvorn
