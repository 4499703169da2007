#pragma once
// Writes tree-format books: each position normalised as the reader does it,
// keyed by its book position key, its moves coded on the normalised board,
// with statistics and marks. Positions are laid out level by level: each
// slot of a level gets one page; a slot whose entries do not fit its page is
// marked overflowed and its entries move on to the next level.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"
#include "databases/books/BookStatistics.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace talvorn {

struct PagedBookWriterMove {
    ChessMove m_move;
    int m_class = 0;  // assessment class 0 to 7
    int m_symbol = 0; // move symbol code 0 to 31, 0 for none
};

class CPagedBookWriter {
public:
    static constexpr uint16_t kDefaultPageSize = 2048;

    explicit CPagedBookWriter(uint16_t pageSize = kDefaultPageSize);

    // Adds the entry of a position (replacing an earlier entry of the same
    // normalised position). Moves the one-byte code cannot express
    // (promotions, men beyond their kind's count) are left out, and so is
    // every move after the 127th. Statistics are those of the position as
    // given. False when the position has no key.
    bool AddPosition(const PositionSetup& position, const CBookStatistics& statistics,
                     const std::vector<PagedBookWriterMove>& moves, std::array<uint8_t, 2> marks = {});
    // The same for a position normalised already (NormalisePagedBookPosition),
    // with its moves and statistics as seen in the normalised position.
    bool AddNormalisedPosition(const PositionSetup& normalised, const CBookStatistics& statistics,
                               const std::vector<PagedBookWriterMove>& moves, std::array<uint8_t, 2> marks = {});

    size_t GetPositionCount() const { return m_entries.size(); }

    // Writes the "vtg" file at vtgPath and its "vto" and "vtb" siblings.
    // Throws CFileException when a file cannot be written.
    void Write(const std::wstring& vtgPath) const;

private:
    struct Entry {
        uint32_t m_hash = 0;
        std::vector<uint8_t> m_bytes;
    };

    uint16_t m_pageSize;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_byKey;
};

} // namespace talvorn
