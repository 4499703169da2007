/*
 * Serves an in-memory list of name pairs as a game database, the game number being the index in
 * that list, so header-reading code can be run without a file.
 */
#pragma once
// A database of headers given as (White, Black) pairs; a header read at
// failAt throws.

#include "databases/GameDatabase.h"
#include "databases/testing/StubGameDatabase.h"
#include "core/chess/GameHeader.h"
#include "platform/Exception.h"

#include <string>
#include <utility>
#include <vector>

namespace talvorn::testing {

class CFakeGameDatabase : public CStubGameDatabase {
public:
    explicit CFakeGameDatabase(std::vector<std::pair<std::wstring, std::wstring>> players, int failAt = -1)
        : m_players(std::move(players)), m_failAt(failAt)
    { }

    int GetGameCount() override { return static_cast<int>(m_players.size()); }
    void ReadHeader(CGameHeader& header, int number) override
    {
        // Checked before the header is touched, so a failing read leaves the caller's header as it
        // was; the default -1 matches no game number.
        if (number == m_failAt) throw CInvalidArgException(L"Game 3 is damaged.");
        header = CGameHeader();
        header.m_white = m_players.at(number).first;
        header.m_black = m_players.at(number).second;
    }
    std::wstring GetPath() override { return L"fake"; }

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_players;
    int m_failAt;
};

} // namespace talvorn::testing
