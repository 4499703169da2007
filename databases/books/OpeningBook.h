#pragma once
// The opening book interface that every book reader implements: choose the
// move the book plays in its mode, list all book moves of a position, the
// mode, the path, the statistics source and the description. Readers are
// created by their format's factory and freed through the virtual destructor.
//
// ChooseMove, GetMoves and GetStatistics may run on several worker threads at
// once while the user-interface thread changes the mode; the mode is atomic.

#include "core/chess/Position.h"
#include "databases/books/BookMode.h"
#include "databases/books/BookStatistics.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

class CMoveNode;

// Room of the array that GetMoves fills; no reader writes more.
inline constexpr size_t kBookMoveCapacity = 256;

// Assessment class of a listed book move.
enum BookMoveClass : int32_t {
    kBookClassGood = 0,
    kBookClassInteresting = 1,
    kBookClassDubious = 2,
    kBookClassBad = 3,
};

struct BookMoveEntry {
    uint8_t m_from = 0;
    uint8_t m_to = 0;
    uint8_t m_promotion = 0; // piece code with its colour bit, 0 for none
    uint8_t m_spare = 0;
    int32_t m_class = kBookClassGood;

    ChessMove GetMove() const { return ChessMove(m_from, m_to, m_promotion); }
};

// How a book's file was found when the reader opened it. Readers that find
// their file missing, unreadable or damaged are empty books (no moves, no
// choice) and say which of these it was, the same way for every format.
enum class BookFileState {
    Ready,
    Unreadable, // missing, not a regular file, or could not be read or mapped
    Damaged,    // the bytes do not form a book of the format
};

// Statistics of book positions and their moves (the tree-format book only).
class CBookStatisticsSource {
public:
    virtual ~CBookStatisticsSource() = default;
    // True when the position is in the book; fills its statistics, its moves
    // and the statistics of each move.
    virtual bool GetStatistics(const PositionSetup& position, CBookStatistics& statistics,
                               std::vector<CMoveNode>& moves, std::vector<CBookStatistics>& moveStatistics) = 0;
    virtual bool IsAvailable() const { return true; }
};

class COpeningBook {
public:
    COpeningBook() = default;
    virtual ~COpeningBook() = default;
    COpeningBook(const COpeningBook&) = delete;
    COpeningBook& operator=(const COpeningBook&) = delete;

    // The move the book plays in its current mode; the null move when the
    // position is not in the book, it has no move to offer or the mode is Off.
    virtual ChessMove ChooseMove(const PositionSetup& position) = 0;
    // Writes every book move of the position (no mode applied) into entries,
    // which has room for kBookMoveCapacity, and returns the end of what it
    // wrote; nothing is written for a position that is not in the book.
    virtual BookMoveEntry* GetMoves(const PositionSetup& position, BookMoveEntry* entries) = 0;
    virtual void SetBookMode(BookMode mode) { m_bookMode.store(mode, std::memory_order_relaxed); }
    virtual BookMode GetBookMode() const { return m_bookMode.load(std::memory_order_relaxed); }
    virtual std::wstring GetPath() const = 0;
    virtual CBookStatisticsSource* GetStatisticsSource() { return nullptr; }
    // Title and authors from the description file beside the book (its path
    // with the extension "ini"); false when there is none.
    virtual bool GetDescription(std::wstring& title, std::wstring& authors) const = 0;

    BookFileState GetFileState() const { return m_fileState; }
    // GetMoves into a vector.
    std::vector<BookMoveEntry> ListMoves(const PositionSetup& position);

protected:
    void SetFileState(BookFileState state) { m_fileState = state; }

private:
    std::atomic<BookMode> m_bookMode{kDefaultBookMode};
    BookFileState m_fileState = BookFileState::Ready;
};

// Reads "<section>:Title" and "<section>:Authors" from the description file
// of the book at bookPath. False, with the outputs untouched, when the file
// is missing or cannot be read; each output empty when its key is missing.
bool ReadBookDescription(const std::wstring& bookPath, const std::wstring& section, std::wstring& title,
                         std::wstring& authors);

} // namespace talvorn
