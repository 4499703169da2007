#include "databases/books/MoveTreeBook.h"

#include "databases/books/BookRandom.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace talvorn {

namespace {

// Assessment class per grade of the two variants.
constexpr int kTbkClasses[4] = {kBookClassGood, kBookClassInteresting, kBookClassBad, kBookClassDubious};
constexpr int kObkClasses[4] = {kBookClassBad, kBookClassDubious, kBookClassInteresting, kBookClassGood};

// Opening needs no more than this to walk the whole tree for material bounds.
constexpr size_t kBoundsWalkLimit = 0x40000;

bool HasObkExtension(const std::wstring& path)
{
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
    std::wstring extension = path.substr(dot + 1);
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(c));
    return extension == L"obk";
}

int CountPawns(const CPosition& position)
{
    return position.GetPieceCount(kPawn) + position.GetPieceCount(kPawn | kBlack);
}

int CountOtherPieces(const CPosition& position)
{
    int count = 0;
    for (int kind = kKing; kind <= kRook; ++kind)
        count += position.GetPieceCount(kind) + position.GetPieceCount(kind | kBlack);
    return count;
}

} // namespace

struct CMoveTreeBook::Record {
    int from = 0; // program numbering: file * 8 + rank
    int to = 0;
    int grade = 0;
    bool lastSibling = false;
    bool leaf = false;
};

// Walks the tree depth first from the start position. For every record the
// visitor gets the position before the move, the record, its decoded move and
// whether that move is legal there; for a legal record with continuations it
// answers whether to walk them. Illegal moves are never made, and every
// record is visited at most once, so a walk is bounded by the file's size;
// the line being walked is kept on the heap, not on the call stack.
class CMoveTreeBook::Walker {
public:
    explicit Walker(const CMoveTreeBook& book) : m_book(book) { }

    template <class Visit>
    void Run(Visit&& visit)
    {
        struct Frame {
            ChessMove move;
            CMoveUndo undo;
            bool lastSibling;
        };
        CPosition position;
        std::vector<ChessMove> legal;
        position.GetLegalMoves(legal);
        std::vector<Frame> line;

        const size_t count = m_book.RecordCount();
        size_t index = 0;
        while (index < count) {
            const Record record = m_book.RecordAt(index++);
            const ChessMove move = DecodeMove(position, record);
            const bool isLegal = std::find(legal.begin(), legal.end(), move) != legal.end();
            const bool descend = visit(static_cast<const CPosition&>(position), record, move, isLegal);
            if (!record.leaf) {
                if (isLegal && descend) {
                    line.push_back({move, CMoveUndo(), record.lastSibling});
                    position.MakeMove(move, line.back().undo);
                    position.GetLegalMoves(legal);
                    continue;
                }
                index = m_book.SkipSubtree(index);
            }
            bool levelEnded = record.lastSibling;
            while (levelEnded) {
                if (line.empty()) return;
                const Frame frame = line.back();
                line.pop_back();
                position.UnmakeMove(frame.move, frame.undo);
                levelEnded = frame.lastSibling;
                if (!levelEnded) position.GetLegalMoves(legal);
            }
        }
    }

    // A pawn reaching the last rank can only be stored as a queen promotion.
    static ChessMove DecodeMove(const CPosition& position, const Record& record)
    {
        const int piece = position.GetPiece(record.from);
        int promotion = 0;
        if (piece == kPawn && RankOf(record.from) == 6 && RankOf(record.to) == 7)
            promotion = kQueen;
        else if (piece == (kPawn | kBlack) && RankOf(record.from) == 1 && RankOf(record.to) == 0)
            promotion = kQueen | kBlack;
        return ChessMove(record.from, record.to, promotion);
    }

private:
    const CMoveTreeBook& m_book;
};

void CMoveTreeBook::Close()
{
    m_view.Close();
    m_path.clear();
    m_recordsOffset = 0;
    m_obkGrades = false;
    m_pawnBound = 0;
    m_pieceBound = 0;
}

void CMoveTreeBook::Open(const std::wstring& path)
{
    Close();
    m_path = path;
    SetFileState(BookFileState::Ready);
    if (path.empty() || !m_view.Open(path)) {
        SetFileState(BookFileState::Unreadable);
        return;
    }

    const unsigned char* data = m_view.Data();
    const size_t size = m_view.Size();
    if (HasObkExtension(path)) {
        m_obkGrades = true;
        if (size >= 8 && std::memcmp(data, "UGWS", 4) == 0)
            m_recordsOffset = 8;
        else if (size >= 12 && std::memcmp(data, "BOO!", 4) == 0)
            m_recordsOffset = 12;
    }

    // The records must form a complete tree: a file that ends inside it (or
    // inside its first record) is damaged and gives no moves at all. Bytes
    // after the tree are ignored.
    const bool hasRecordBytes = size > m_recordsOffset;
    if (hasRecordBytes && (RecordCount() == 0 || SkipSubtree(0) > RecordCount())) {
        m_view.Close();
        m_recordsOffset = 0;
        SetFileState(BookFileState::Damaged);
        return;
    }

    if (size <= kBoundsWalkLimit) ComputeMaterialBounds();
}

size_t CMoveTreeBook::RecordCount() const
{
    const size_t size = m_view.Size();
    return size > m_recordsOffset ? (size - m_recordsOffset) / 2 : 0;
}

CMoveTreeBook::Record CMoveTreeBook::RecordAt(size_t index) const
{
    const unsigned char* bytes = m_view.Data() + m_recordsOffset + index * 2;
    Record record;
    const int from = bytes[0] & 63; // rank * 8 + file in the file
    const int to = bytes[1] & 63;
    record.from = (from & 7) * 8 + (from >> 3);
    record.to = (to & 7) * 8 + (to >> 3);
    record.lastSibling = (bytes[0] & 0x40) != 0;
    record.leaf = (bytes[0] & 0x80) != 0;
    record.grade = bytes[1] >> 6;
    return record;
}

size_t CMoveTreeBook::SkipSubtree(size_t index) const
{
    // Records still owed: one for the subtree's first record, one more for
    // each record that has a next sibling, one less for each leaf.
    const size_t count = RecordCount();
    size_t owed = 1;
    while (index < count) {
        const unsigned char flags = m_view.Data()[m_recordsOffset + index * 2];
        ++index;
        if (!(flags & 0x40)) ++owed;
        if (flags & 0x80) --owed;
        if (owed == 0) return index;
    }
    // The records ended inside the subtree.
    return count + 1;
}

void CMoveTreeBook::ComputeMaterialBounds()
{
    const CPosition start;
    int pawns = CountPawns(start);
    int pieces = CountOtherPieces(start);
    Walker(*this).Run([&](const CPosition& position, const Record& record, const ChessMove&, bool isLegal) {
        if (record.leaf && isLegal) {
            pawns = std::min(pawns, CountPawns(position));
            pieces = std::min(pieces, CountOtherPieces(position));
        }
        return true;
    });
    m_pawnBound = pawns;
    m_pieceBound = pieces;
}

BookMoveEntry* CMoveTreeBook::GetMoves(const PositionSetup& setup, BookMoveEntry* entries)
{
    if (RecordCount() == 0) return entries;
    const CPosition target(setup);
    if (CountPawns(target) < m_pawnBound || CountOtherPieces(target) < m_pieceBound) return entries;

    BookMoveEntry* end = entries;
    Walker(*this).Run([&](const CPosition& position, const Record& record, const ChessMove& move, bool isLegal) {
        if (position == target) {
            // Only legal moves are offered; a transposition repeats a move once.
            const bool known = std::any_of(entries, end, [&](const BookMoveEntry& e) { return e.GetMove() == move; });
            if (isLegal && !known && static_cast<size_t>(end - entries) < kBookMoveCapacity) {
                end->m_from = static_cast<uint8_t>(move.from);
                end->m_to = static_cast<uint8_t>(move.to);
                end->m_promotion = move.promotion;
                end->m_spare = 0;
                end->m_class = (m_obkGrades ? kObkClasses : kTbkClasses)[record.grade];
                ++end;
            }
            return false; // its continuations lead away from the position
        }
        return !position.MoveRulesOutTarget(move, target);
    });
    std::stable_sort(entries, end,
                     [](const BookMoveEntry& a, const BookMoveEntry& b) { return a.m_class < b.m_class; });
    return end;
}

ChessMove CMoveTreeBook::ChooseRankedMove(const PositionSetup& setup)
{
    BookMoveEntry entries[kBookMoveCapacity];
    BookMoveEntry* end = GetMoves(setup, entries);
    const BookMode mode = GetBookMode();
    auto kept = [mode](const BookMoveEntry& entry) {
        switch (mode) {
        case kBookModeBestMove:
        case kBookModeTournament: return entry.m_class == kBookClassGood;
        case kBookModeBlitz: return entry.m_class <= kBookClassInteresting;
        case kBookModeGambit: return entry.m_class != kBookClassBad;
        default: return true;
        }
    };
    if (mode == kBookModeBestMove && end != entries)
        end = entries + 1; // only the first listed move, and only a good one
    end = std::stable_partition(entries, end, kept);
    const int count = static_cast<int>(end - entries);
    if (count == 0) return ChessMove();
    if (count == 1) return entries[0].GetMove();
    // Rank weights n, n - 1, ..., 1.
    int r = ScaleBookRandom(BookRandom15(), count * (count + 1) / 2.0);
    for (int i = 0; i < count; ++i) {
        r -= count - i;
        if (r < 0) return entries[i].GetMove();
    }
    return entries[0].GetMove();
}

ChessMove CMoveTreeBook::ChooseRandomMove(const PositionSetup& setup)
{
    BookMoveEntry entries[kBookMoveCapacity];
    BookMoveEntry* end = GetMoves(setup, entries);
    const int count = static_cast<int>(end - entries);
    if (count == 0) return ChessMove();
    if (count == 1) return entries[0].GetMove();
    const int index = std::clamp(ScaleBookRandom(BookRandom15(), count), 0, count - 1);
    return entries[index].GetMove();
}

ChessMove CMoveTreeBook::ChooseMove(const PositionSetup& setup)
{
    const BookMode mode = GetBookMode();
    if (mode == kBookModeOff) return ChessMove();
    if (mode == kBookModeRandom) return ChooseRandomMove(setup);
    return ChooseRankedMove(setup);
}

bool CMoveTreeBook::GetDescription(std::wstring& title, std::wstring& authors) const
{
    return ReadBookDescription(m_path, L"DescrTBK", title, authors);
}

std::unique_ptr<CMoveTreeBook> OpenMoveTreeBook(const std::wstring& path)
{
    auto book = std::make_unique<CMoveTreeBook>();
    book->Open(path);
    return book;
}

} // namespace talvorn
