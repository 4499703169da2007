#pragma once
// A database of many generated games that counts what is read of it. Game g
// (counted from the first game ever stored) has White "White g" and Black
// "Black g, Ann", an Elo of 2000 + g % 500 and the year 1900 + g % 100.
// Deleting a game takes it out (a PGN file) or toggles its mark (a database
// with deletion marks, whose Compact removes the marked games); chosen games
// are text records, or throw when their header is read.

#include "databases/testing/StubGameDatabase.h"
#include "platform/Exception.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace talvorn::testing {

class CCountingGameDatabase : public CStubGameDatabase {
public:
    CCountingGameDatabase(int count, bool deletionMarks) : m_count(count), m_marks(deletionMarks) { }

    int GetGameCount() override { return m_count - static_cast<int>(m_removed.size()); }
    void ReadHeader(CGameHeader& header, int number) override
    {
        ++m_headerReads;
        const int game = Stored(number);
        if (m_damaged.count(game) != 0) throw CInvalidArgException(L"the record is damaged");
        header = CGameHeader();
        header.m_white = L"White " + std::to_wstring(game);
        header.m_black = L"Black " + std::to_wstring(game) + L", Ann";
        header.m_whiteElo = 2000 + game % 500;
        header.m_date.m_year = 1900 + game % 100;
        header.m_deleted = m_deleted.count(game) != 0 ? 1 : 0;
        header.m_medals = m_medals;
    }
    bool IsTextRecord(int number) override
    {
        ++m_textQueries;
        return m_texts.count(Stored(number)) != 0;
    }
    void GetTextTitle(std::wstring& title, int number) override { title = L"Text " + std::to_wstring(Stored(number)); }
    void DeleteGame(int number) override
    {
        const int game = Stored(number);
        if (!m_marks)
            m_removed.insert(game);
        else if (!m_deleted.erase(game))
            m_deleted.insert(game);
    }
    void ReplaceHeader(const CGameHeader& header, int number) override { m_replaced.emplace_back(number, header); }
    bool IsReadOnly() override { return m_readOnly; }
    bool HasCapability(int kind) override { return m_marks && kind == kCapabilityDeletionMarks; }
    void Compact(std::vector<int>& removedNumbers, CProgressSink*) override
    {
        removedNumbers.clear();
        if (m_compactFails) throw CInvalidArgException(L"the disk is full");
        for (const int game : m_deleted)
            removedNumbers.push_back(Number(game));
        for (const int game : m_deleted)
            m_removed.insert(game);
        m_deleted.clear();
    }
    std::wstring GetPath() override { return L"/games/counted.db"; }

    // The game first stored as `game`, by its number now.
    int Number(int game) const
    {
        return game - static_cast<int>(std::distance(m_removed.begin(), m_removed.lower_bound(game)));
    }

    int m_headerReads = 0;
    int m_textQueries = 0;
    bool m_readOnly = false;
    bool m_compactFails = false;
    int m_medals = 0;
    std::set<int> m_texts;
    std::set<int> m_damaged;
    std::set<int> m_deleted;
    std::vector<std::pair<int, CGameHeader>> m_replaced;

private:
    // The game stored first as the result, now numbered `number`.
    int Stored(int number) const
    {
        int game = number;
        for (const int removed : m_removed)
            if (removed <= game) ++game;
        return game;
    }

    int m_count;
    bool m_marks;
    std::set<int> m_removed;
};

} // namespace talvorn::testing
