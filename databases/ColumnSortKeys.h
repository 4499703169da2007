#pragma once
// The sort keys of one games-list column for every game of a database, read
// once from the headers and kept compactly: each game's value is stored as its
// rank among the column's distinct values, so a sort compares two numbers
// instead of reading two headers. The order is the one GetColumnComparator
// gives. Only the column being sorted is read, so a database keeps the ranks
// of the columns its user sorted by and nothing else.

#include "core/chess/GameHeader.h"
#include "databases/GameIndexList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace talvorn {

class CColumnSortKeys {
public:
    static constexpr int kColumns = 15;

    // Keys of `column` (1 to kColumns - 1; others order by game number).
    explicit CColumnSortKeys(int column) : m_column(column) { }

    // Room for the keys of `games` games, taken at once.
    void Reserve(int games);
    // Takes the header of the next game (0, 1, ... in order).
    void Add(const CGameHeader& header);
    // Turns what Add took into ranks; call once, after the last Add.
    void Finish();

    int GetGameCount() const { return m_count; }
    int GetColumn() const { return m_column; }
    // A copy of list sorted by the column, equal keys by ascending game
    // number; column 0 and unknown columns order by game number alone.
    // Game numbers of the list must be below GetGameCount().
    std::unique_ptr<CGameNumberArray> Sort(const CGameIndexList& list, bool ascending) const;

private:
    // A column's value before ranking: texts by their interned number,
    // numbers packed in order into one word.
    using Raw = int64_t;
    struct TextColumn {
        std::unordered_map<std::wstring, uint32_t> ids;
        std::vector<const std::wstring*> texts;
    };

    bool HasKeys() const { return m_column > 0 && m_column < kColumns; }

    int m_column;
    int m_count = 0;
    std::vector<Raw> m_raw;
    std::unique_ptr<TextColumn> m_text;
    std::vector<uint32_t> m_ranks;
};

} // namespace talvorn
