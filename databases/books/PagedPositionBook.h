#pragma once
// Reader of the tree-format book: positions stored once each (normalised to
// White to move with the king on a canonical side) with their book moves,
// move classes and symbols, game statistics and marks, in fixed-size pages
// found through a hash of the position key. The only reader that also
// delivers statistics. Pages are read per lookup and never kept; the files'
// shared positions make one lookup at a time, under the reader's lock.

#include "core/chess/MoveNode.h"
#include "databases/books/BookMode.h"
#include "databases/books/OpeningBook.h"
#include "databases/books/PagedBookFiles.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace talvorn {

// A book move as a lookup reads it, with what the move choice weighs.
struct PagedBookMove {
    CMoveNode m_node;
    int m_class = 0;                  // assessment class 0 to 7
    std::array<uint8_t, 2> m_marks{}; // marks of the position the move leads to
};

// A book move with its weight in the move choice of the book's mode.
struct PagedBookWeightedMove {
    ChessMove m_move;
    int m_weight = 0;
};

class CPagedPositionBook : public COpeningBook, public CBookStatisticsSource {
public:
    CPagedPositionBook();

    // Opens the "vtg" file and its "vto" and "vtb" siblings (their extensions
    // in any letter case), in that order. A file that cannot be opened throws
    // CFileException; headers that describe no book leave an empty, damaged
    // book (see GetFileState).
    void Open(const std::wstring& vtgPath);
    // The same from open streams (memory files in tests).
    void Open(std::unique_ptr<CFile> pages, std::unique_ptr<CFile> index, std::unique_ptr<CFile> slots);

    ChessMove ChooseMove(const PositionSetup& position) override;
    BookMoveEntry* GetMoves(const PositionSetup& position, BookMoveEntry* entries) override;
    void SetBookMode(BookMode mode) override;
    std::wstring GetPath() const override { return m_pages.GetPath(); }
    CBookStatisticsSource* GetStatisticsSource() override { return this; }
    bool GetDescription(std::wstring& title, std::wstring& authors) const override;

    bool GetStatistics(const PositionSetup& position, CBookStatistics& statistics, std::vector<CMoveNode>& moves,
                       std::vector<CBookStatistics>& moveStatistics) override;

    // The position's entry: its statistics, its legal book moves (completed
    // against the position, mapped back to it) and its mark bytes, each only
    // when asked for. False when the position is not in the book.
    bool LookUp(const PositionSetup& position, CBookStatistics* statistics, std::vector<PagedBookMove>* moves,
                std::array<uint8_t, 2>* marks);
    // LookUp with the moves ordered by the games of the positions they lead
    // to (ascending, book order among equals), with those statistics and marks.
    bool LookUpWithMoveStatistics(const PositionSetup& position, CBookStatistics* statistics,
                                  std::vector<PagedBookMove>& moves, std::vector<CBookStatistics>& moveStatistics);

    // The moves the weighted choice draws from, heaviest first (equal weights
    // in the order of LookUpWithMoveStatistics): moves whose class or symbol
    // factor is 0 are left out.
    std::vector<PagedBookWeightedMove> WeighMoves(const PositionSetup& position);

    BookWeightTable GetWeightTable() const;

private:
    bool LookUpLocked(const PositionSetup& position, CBookStatistics* statistics, std::vector<PagedBookMove>* moves,
                      std::array<uint8_t, 2>* marks);
    void AddMoveStatistics(const PositionSetup& position, std::vector<PagedBookMove>& moves,
                           std::vector<CBookStatistics>& moveStatistics);
    bool FindPage(const uint8_t* key, size_t keyLength);
    std::vector<PagedBookWeightedMove> WeighMovesLocked(const PositionSetup& position);
    ChessMove ChooseWeighted(const PositionSetup& position);

    mutable std::mutex m_lock;
    CBookPageFile m_pages;
    CBookPageIndexFile m_index;
    CBookSlotMapFile m_slots;
    BookWeightTable m_table;
    std::vector<uint8_t> m_page; // the page of the current lookup
};

std::unique_ptr<CPagedPositionBook> OpenPagedPositionBook(const std::wstring& vtgPath);

// A weight as an int: NaN and negatives are 0, values beyond int are clamped.
int ClampBookWeight(double weight);

} // namespace talvorn
