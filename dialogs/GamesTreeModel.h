#pragma once
// The games of a database as a two-level tree: one group per distinct White
// name in database order, under it one item per game carrying the Black
// name. A game whose Black name is empty or "?" is its group itself (the last
// such game wins). The training commands list a training database this way.

#include "databases/GameDatabase.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace talvorn {

struct CGamesTreeItem {
    std::wstring m_black;
    int m_game = -1;
};

struct CGamesTreeGroup {
    std::wstring m_white;
    int m_game = -1; // -1 when the group only groups games
    std::vector<CGamesTreeItem> m_items;
};

class CGamesTreeModel {
public:
    // Reads every game's header. A header that can't be read ends the
    // reading: the games read so far stay and the failure's message is
    // returned (empty when all were read). Without a database the tree is
    // empty.
    std::wstring Fill(CGameDatabase* database);

    const std::vector<CGamesTreeGroup>& GetGroups() const { return m_groups; }
    // The game a double tap on a group opens: its own, else its first game.
    static int GameOfActivatedGroup(const CGamesTreeGroup& group);

private:
    std::vector<CGamesTreeGroup> m_groups;
    std::unordered_map<std::wstring, size_t> m_groupOfWhite;
};

} // namespace talvorn
