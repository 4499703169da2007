/*
 * Groups the games of a database by White name for a two-level tree. Fill makes one pass over the
 * headers and appends to the group vector, while a map from name to vector index finds a known
 * group again, so groups stand in order of first appearance. GameOfActivatedGroup then turns a
 * group into a game number to open.
 */
#include "dialogs/GamesTreeModel.h"

#include "core/chess/GameHeader.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <exception>

namespace talvorn {

namespace {
constexpr const wchar_t* kUnreadableGame = L"A game of the database could not be read.";
}

std::wstring CGamesTreeModel::Fill(CGameDatabase* database)
{
    m_groups.clear();
    m_groupOfWhite.clear();
    if (database == nullptr) return {};
    const int count = database->GetGameCount();
    for (int game = 0; game < count; ++game) {
        CGameHeader header;
        try {
            database->ReadHeader(header, game);
        } catch (const CException& error) {
            const std::wstring message = error.GetMessageText();
            return message.empty() ? std::wstring(kUnreadableGame) : message;
        } catch (const std::exception& error) {
            const std::wstring message = Utf8ToWide(error.what());
            return message.empty() ? std::wstring(kUnreadableGame) : message;
        }
        const std::wstring white = header.GetWhite();
        std::wstring black = header.GetBlack();
        if (black == L"?") black.clear();
        auto found = m_groupOfWhite.find(white);
        if (found == m_groupOfWhite.end()) {
            // The map holds an index, not a pointer, because push_back may move the groups. The
            // size before the push is the new group's index: 0 for the first name.
            found = m_groupOfWhite.emplace(white, m_groups.size()).first;
            m_groups.push_back({white, -1, {}});
        }
        CGamesTreeGroup& group = m_groups[found->second];
        if (black.empty())
            group.m_game = game;
        else
            group.m_items.push_back({black, game});
    }
    return {};
}

int CGamesTreeModel::GameOfActivatedGroup(const CGamesTreeGroup& group)
{
    // A group without an own game and with items for games 3 and 7 gives 3.
    if (group.m_game >= 0 || group.m_items.empty()) return group.m_game;
    return group.m_items.front().m_game;
}

} // namespace talvorn
