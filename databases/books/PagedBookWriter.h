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
#include <vector>

namespace talvorn {

struct PagedBookWriterMove {
    ChessMove m_move;
    int m_class = 0;  // assessment class 0 to 7
    int m_symbol = 0; // move symbol code 0 to 31, 0 for none
};

class CPagedBookWriter {
public:
    // Every entry fits a page of the smallest size.
    static constexpr uint16_t kMinimumPageSize = 512;
    static constexpr uint16_t kMaximumPageSize = 2048;

    // Page size 0 lets Write choose it from the amount of entries.
    explicit CPagedBookWriter(uint16_t pageSize = 0);

    // Adds the entry of a position (an entry added later for the same
    // normalised position replaces it). Moves the one-byte code cannot express
    // (promotions, men beyond their kind's count) are left out, and so is
    // every move after the 127th. Statistics are those of the position as
    // given. False when the position has no key.
    bool AddPosition(const PositionSetup& position, const CBookStatistics& statistics,
                     const std::vector<PagedBookWriterMove>& moves, std::array<uint8_t, 2> marks = {});
    // The same for a position normalised already (NormalisePagedBookPosition),
    // with its moves and statistics as seen in the normalised position.
    bool AddNormalisedPosition(const PositionSetup& normalised, const CBookStatistics& statistics,
                               const std::vector<PagedBookWriterMove>& moves, std::array<uint8_t, 2> marks = {});

    size_t GetPositionCount() const;

    // Writes the "vtg" file at vtgPath and its "vto" and "vtb" siblings.
    // Throws CFileException when a file cannot be written.
    void Write(const std::wstring& vtgPath) const;

private:
    // An entry's bytes (key first) in m_bytes.
    struct Entry {
        uint32_t m_hash = 0;
        uint8_t m_keyLength = 0;
        uint16_t m_length = 0;
        size_t m_offset = 0;
    };
    std::vector<const Entry*> LastEntryOfEachPosition() const;

    uint16_t m_pageSize;
    std::vector<Entry> m_entries;
    std::vector<uint8_t> m_bytes;
};

} // namespace talvorn
