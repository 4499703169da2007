#pragma once
// Reader of the single-file move-tree books "tbk" and "obk": 2-byte move
// records in pre-order from the standard start position, each with a leaf
// bit, a last-sibling bit and a 2-bit grade. The file is mapped into memory;
// a lookup walks the tree from the start position, pruning lines that can no
// longer reach the wanted position. The mapping is only read and every walk
// keeps its state on its own, so one book serves several threads at once.

#include "databases/books/OpeningBook.h"
#include "platform/MappedFile.h"

#include <memory>

namespace talvorn {

class CMoveTreeBook : public COpeningBook {
public:
    CMoveTreeBook() = default;

    // Maps the file. A missing or unmappable file, or one whose records do
    // not form a complete tree, leaves an empty book (see GetFileState).
    // The "obk" variant is chosen by the extension, in any letter case.
    void Open(const std::wstring& path);
    void Close();

    ChessMove ChooseMove(const PositionSetup& position) override;
    BookMoveEntry* GetMoves(const PositionSetup& position, BookMoveEntry* entries) override;
    std::wstring GetPath() const override { return m_path; }
    bool GetDescription(std::wstring& title, std::wstring& authors) const override;

    virtual ChessMove ChooseRandomMove(const PositionSetup& position);
    virtual ChessMove ChooseRankedMove(const PositionSetup& position);

    // Where the records start in the file (after the "obk" header), and the
    // material bounds found at the leaves (0 when not computed).
    size_t GetRecordsOffset() const { return m_recordsOffset; }
    int GetPawnBound() const { return m_pawnBound; }
    int GetPieceBound() const { return m_pieceBound; }

private:
    struct Record;
    class Walker;

    size_t RecordCount() const;
    Record RecordAt(size_t index) const;
    // Index behind the subtree that starts at index.
    size_t SkipSubtree(size_t index) const;
    void ComputeMaterialBounds();

    std::wstring m_path;
    CMappedFile m_view;
    size_t m_recordsOffset = 0;
    bool m_obkGrades = false; // the grade meanings of the "obk" variant
    int m_pawnBound = 0;
    int m_pieceBound = 0;
};

std::unique_ptr<CMoveTreeBook> OpenMoveTreeBook(const std::wstring& path);

} // namespace talvorn
