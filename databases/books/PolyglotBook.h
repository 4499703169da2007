#pragma once
// Reader of Polyglot opening books ("bin"): 16-byte big-endian entries
// (key, move, weight, learn value) sorted by the 64-bit key of the position.
// A lookup bisects the file for the position's key and reads its entries;
// the file is never loaded whole.

#include "databases/books/OpeningBook.h"
#include "platform/Exception.h"
#include "platform/File.h"

#include <memory>
#include <mutex>
#include <vector>

namespace talvorn {

inline constexpr size_t kPolyglotEntrySize = 16;

struct PolyglotEntry {
    uint64_t m_key = 0;
    uint16_t m_move = 0;
    uint16_t m_weight = 0;
    uint32_t m_index = 0; // place among the entries read: the tie-break of the weight order
};

// The Polyglot key of the position: piece-square, castling, en-passant and
// side-to-move numbers of the published table, combined by XOR.
uint64_t ComputePolyglotKey(const CPosition& position);
// The move of a Polyglot move field in the program's form: squares as
// file * 8 + rank, promotion with the colour of the side to move, castling
// (stored as the king taking its own rook) as the king's two-square move.
ChessMove DecodePolyglotMove(const CPosition& position, uint16_t move);

// The weight an entry has in the weighted choice of a mode: Blitz takes the
// square root, Gambit the fourth root (both truncated), other modes the weight.
uint16_t PolyglotChoiceWeight(uint16_t weight, BookMode mode);

class CPolyglotBook : public COpeningBook {
public:
    CPolyglotBook() = default;

    // Opens the file read-only; throws CFileException when it cannot be
    // opened. A length that is not a multiple of 16 makes a damaged, empty book.
    void Open(const std::wstring& path);
    // Reads the book from an open stream instead (a memory file in tests).
    void Open(std::unique_ptr<CFile> stream);

    ChessMove ChooseMove(const PositionSetup& position) override;
    BookMoveEntry* GetMoves(const PositionSetup& position, BookMoveEntry* entries) override;
    std::wstring GetPath() const override { return m_file ? m_file->GetFilePath() : std::wstring(); }
    bool GetDescription(std::wstring& title, std::wstring& authors) const override;

    // The position's entries, heaviest first (equal weights in file order),
    // at most kBookMoveCapacity, into entries; returns their end. None when
    // the position's key is not in the file or any of the entries' moves is
    // not legal in the position (the key then belongs to another position).
    PolyglotEntry* GetEntries(const CPosition& position, PolyglotEntry* entries);
    // The entries stored under a key, in file order, at most kBookMoveCapacity.
    PolyglotEntry* ReadEntries(uint64_t key, PolyglotEntry* entries);

    uint64_t GetEntryCount() const { return m_entryCount; }

private:
    // Bisection probes of the first levels keep their keys (2^14 - 1 of them
    // at most); ranges shorter than kTailEntries are read whole.
    static constexpr size_t kCachedProbes = size_t{1} << 14;
    static constexpr uint64_t kTailEntries = 64;
    uint64_t ProbeKey(size_t node, uint64_t index);
    uint64_t FindInRange(uint64_t key, uint64_t low, uint64_t high);
    uint64_t ReadKeyAt(uint64_t index);

    std::mutex m_lock; // the file position is shared by every lookup
    std::unique_ptr<CFile> m_file;
    uint64_t m_entryCount = 0;
    std::vector<uint64_t> m_probeKeys;
    std::vector<bool> m_probeKnown;
};

// Creates the reader and opens the file; the exception of a failed open
// reaches the caller, the half-built reader is freed.
std::unique_ptr<CPolyglotBook> OpenPolyglotBook(const std::wstring& path);

} // namespace talvorn
