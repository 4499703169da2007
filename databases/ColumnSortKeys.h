#pragma once
// The sort keys of the games-list columns for every game of a database, read
// once from the headers and kept compactly: each game's value in a column is
// stored as its rank among the column's distinct values, so a sort compares
// two numbers instead of reading two headers. The order is the one
// GetColumnComparator gives.

#include "core/chess/GameHeader.h"
#include "databases/GameIndexList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace talvorn {

class CColumnSortKeys {
public:
    static constexpr int kColumns = 15;

    // Room for the keys of `games` games, taken at once.
    void Reserve(int games);
    // Takes the header of the next game (0, 1, ... in order).
    void Add(const CGameHeader& header);
    // Turns what Add took into ranks; call once, after the last Add.
    void Finish();

    int GetGameCount() const { return m_count; }
    // A copy of list sorted by the column, equal keys by ascending game
    // number; column 0 and unknown columns order by game number alone.
    // Game numbers of the list must be below GetGameCount().
    std::unique_ptr<CGameNumberArray> Sort(const CGameIndexList& list, int column, bool ascending) const;

private:
    // A column's value before ranking: texts by their interned number,
    // numbers packed in order into one word.
    using Raw = int64_t;
    struct TextColumn {
        std::unordered_map<std::wstring, uint32_t> ids;
        std::vector<const std::wstring*> texts;
    };

    int m_count = 0;
    std::array<std::vector<Raw>, kColumns> m_raw;
    std::array<std::unique_ptr<TextColumn>, kColumns> m_text;
    std::array<std::vector<uint32_t>, kColumns> m_ranks;
};

} // namespace talvorn
