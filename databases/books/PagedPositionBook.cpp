/*
 * Looks up positions in the tree-format book and picks a book move from what it finds. A lookup
 * normalises the position, hashes its key to a slot, loads that slot's page into m_page and walks
 * the page's entries until the key matches. Moves and statistics are then mapped back to the
 * position as given, and the weighted choice looks up the position after each move for its
 * statistics. The three files and m_page are shared, so public calls that read them take m_lock
 * once and work through private methods that expect it held.
 */
#include "databases/books/PagedPositionBook.h"

#include "core/binary/PieceIndexBoard.h"
#include "core/chess/SymbolAnnotation.h"
#include "databases/books/BookRandom.h"
#include "databases/books/PagedBookFormat.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionKey.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace talvorn {

namespace {

// One field of a page entry. m_data points into the page buffer, so it holds until the next page
// is read. For a variable field m_data starts at the length byte, and m_size counts that byte too.
struct Field {
    uint16_t m_kind = 0;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_variable = false;
};

// The field at offset as the descriptor lists it, when it lies wholly before
// end; a variable field with length 0 is malformed.
bool NextField(const uint8_t* page, size_t end, size_t& offset, const PagedFieldDescriptor& descriptor, Field& field)
{
    // Fixed fields take their size from the descriptor, variable ones from their first byte. A key
    // field uses just the low five bits of that byte as its length, so a first byte of 0x68 means
    // 8 bytes.
    size_t size = descriptor.m_size;
    const bool variable = descriptor.m_size == kPagedVariableField;
    if (variable) {
        if (offset >= end) return false;
        size = page[offset];
        if (descriptor.m_kind == kPagedFieldKey) size &= 31;
        if (size == 0) return false;
    }
    // Testing offset against end first keeps the unsigned subtraction from wrapping. On failure
    // offset is unchanged and field is not filled.
    if (offset > end || size > end - offset) return false;
    field = {descriptor.m_kind, page + offset, size, variable};
    offset += size;
    return true;
}

// Big-endian, two's complement: FF FF FF gives 16777215 - 16777216 = -1.
int32_t Signed24(const uint8_t* p)
{
    const int32_t value = p[0] << 16 | p[1] << 8 | p[2];
    return (value & 0x800000) ? value - 0x1000000 : value;
}

// The bytes are widened to unsigned before the shift, because a first byte of 0x80 or more would
// not fit a signed int when shifted by 24.
int32_t Signed32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]});
}

// Counters below 0 (a damaged record) read as 0.
int32_t Count24(const uint8_t* p) { return std::max(Signed24(p), 0); }

// Reads up to p[29], so the caller checks the field size first. Counts take three bytes and rating
// sums four; bytes 12 to 15 are not read. The values are those of the normalised position, and
// ExchangeSides turns them round when the colours were swapped.
void ReadStatistics(const uint8_t* p, CBookStatistics& statistics)
{
    const int32_t games = Count24(p);
    statistics.m_storedGames = games;
    statistics.m_allGames = games;
    statistics.SetResults(Count24(p + 6), Count24(p + 9), Count24(p + 3));
    statistics.m_ratedWhiteGames = Count24(p + 16);
    statistics.m_whiteRatingSum = std::max(Signed32(p + 19), 0);
    statistics.m_ratedBlackGames = Count24(p + 23);
    statistics.m_blackRatingSum = std::max(Signed32(p + 26), 0);
}

// Hands the win counts back in the opposite order and swaps the rating figures with them, so that
// both describe the same side afterwards.
void ExchangeSides(CBookStatistics& statistics)
{
    statistics.SetResults(statistics.m_whiteWins, statistics.m_draws, statistics.m_blackWins);
    std::swap(statistics.m_ratedWhiteGames, statistics.m_ratedBlackGames);
    std::swap(statistics.m_whiteRatingSum, statistics.m_blackRatingSum);
}

// A node without symbols gives 0, for which SymbolFactor returns the neutral 1.0.
int MoveSymbol(const CMoveNode& node)
{
    const auto symbols = node.m_annotations.GetSymbols();
    return symbols ? (*symbols)[SymbolSlotMove] : 0;
}

// Factor of d11..d16 for the symbols "??", "?", "?!", "!?", "!", "!!".
double SymbolFactor(const BookWeightTable& table, int symbol)
{
    switch (symbol) {
    case 4: return table.m_factors[11];
    case 2: return table.m_factors[12];
    case 6: return table.m_factors[13];
    case 5: return table.m_factors[14];
    case 1: return table.m_factors[15];
    case 3: return table.m_factors[16];
    default: return 1.0;
    }
}

// Class 1 uses d[2] and class 7 uses d[8]. Class 0, an unassessed move, is neutral.
double ClassFactor(const BookWeightTable& table, int moveClass)
{
    return moveClass >= 1 && moveClass <= 7 ? table.m_factors[moveClass + 1] : 1.0;
}

} // namespace

// The negated test also catches NaN, which compares false with everything. The upper limit is
// tested before the cast because converting a double outside the int range is undefined. Fractions
// are cut off, so 0.9 becomes 0.
int ClampBookWeight(double weight)
{
    if (!(weight > 0.0)) return 0;
    if (weight >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(weight);
}

// Table B applies until SetBookMode finds a table for another mode.
CPagedPositionBook::CPagedPositionBook() : m_table(kBookWeightTableB) { }

// Each Open stands to the left of && so that it runs even when an earlier header was bad; a
// missing sibling therefore still throws. The page buffer gets its size here, and LookUpLocked
// answers nothing unless the state is Ready.
void CPagedPositionBook::Open(const std::wstring& vtgPath)
{
    bool ready = m_pages.Open(vtgPath);
    ready = m_index.Open(FindFamilyFile(vtgPath, L"vto")) && ready;
    ready = m_slots.Open(FindFamilyFile(vtgPath, L"vtb")) && ready;
    m_page.assign(ready ? m_pages.GetPageSize() : 0, 0);
    SetFileState(ready ? BookFileState::Ready : BookFileState::Damaged);
}

void CPagedPositionBook::Open(std::unique_ptr<CFile> pages, std::unique_ptr<CFile> index, std::unique_ptr<CFile> slots)
{
    bool ready = m_pages.Open(std::move(pages));
    ready = m_index.Open(std::move(index)) && ready;
    ready = m_slots.Open(std::move(slots)) && ready;
    m_page.assign(ready ? m_pages.GetPageSize() : 0, 0);
    SetFileState(ready ? BookFileState::Ready : BookFileState::Damaged);
}

// Mode and table change under one lock, so a choice in progress does not see one without the
// other. A mode that has no table leaves the previous one in force.
void CPagedPositionBook::SetBookMode(BookMode mode)
{
    std::lock_guard lock(m_lock);
    COpeningBook::SetBookMode(mode);
    if (const BookWeightTable* table = FindBookWeightTable(mode)) m_table = *table;
}

BookWeightTable CPagedPositionBook::GetWeightTable() const
{
    std::lock_guard lock(m_lock);
    return m_table;
}

bool CPagedPositionBook::GetDescription(std::wstring& title, std::wstring& authors) const
{
    return ReadBookDescription(GetPath(), L"DescrVTG", title, authors);
}

// Loads the page that would hold the key into m_page, overwriting the page before it. True means
// just that a page was read; the caller still has to search it for the key. The lock must be held.
bool CPagedPositionBook::FindPage(const uint8_t* key, size_t keyLength)
{
    const uint32_t hash = PagedBookPageHash(key, keyLength);
    for (int level = 0; level <= kPagedMaxLevel; ++level) {
        const uint32_t slot = PagedBookSlot(hash, level);
        // A slot below the lower bound is not in the map, so the search goes one level deeper; one
        // at or past the upper bound ends it.
        if (slot < m_slots.GetLowerBound()) continue;
        if (slot >= m_slots.GetUpperBound()) return false;
        bool overflowed = false;
        if (!m_slots.IsOverflowed(slot, overflowed)) return false;
        // The entries of an overflowed slot live further down, so its page is not read. The first
        // slot that is not overflowed is the one place where the key can be.
        if (overflowed) continue;
        uint32_t page = 0;
        return m_index.GetPage(slot, page) && m_pages.ReadPage(page, m_page.data());
    }
    return false;
}

bool CPagedPositionBook::LookUp(const PositionSetup& position, CBookStatistics* statistics,
                                std::vector<PagedBookMove>* moves, std::array<uint8_t, 2>* marks)
{
    std::lock_guard lock(m_lock);
    return LookUpLocked(position, statistics, moves, marks);
}

// Expects m_lock to be held. The mutex is not recursive, so code that holds it must call this and
// not LookUp. On false no output has been touched. On true, statistics or marks whose field the
// entry lacks also keep the caller's values.
bool CPagedPositionBook::LookUpLocked(const PositionSetup& position, CBookStatistics* statistics,
                                      std::vector<PagedBookMove>* moves, std::array<uint8_t, 2>* marks)
{
    if (GetFileState() != BookFileState::Ready) return false;
    PositionSetup normalised = position;
    // The flags record how the position was changed. They are needed again to turn the statistics
    // round and to map the moves back.
    const int flags = NormalisePagedBookPosition(normalised);
    uint8_t key[kMaxPositionKeyLength];
    const size_t keyLength = EncodeBookPositionKey(
        PositionKeySource{normalised.board, 0, normalised.castling, normalised.enPassantFile}, key, sizeof key);
    if (keyLength == 0 || !FindPage(key, keyLength)) return false;

    const uint8_t* page = m_page.data();
    // The page header is big-endian: the entry count, then the end of the used bytes. 01 2C as the
    // end means 300. It is checked against the buffer because NextField relies on it as its limit.
    const size_t end = page[2] << 8 | page[3];
    if (end > m_page.size()) return false;
    const size_t entryCount = page[0] << 8 | page[1];
    const std::vector<PagedFieldDescriptor>& descriptors = m_pages.GetDescriptors();
    size_t offset = kPagedPageHeaderSize;
    size_t entryStart = 0;
    bool found = false;
    // Entries vary in length, so the walk must step over each field to reach the next entry. A
    // malformed field ends the lookup, since the start of what follows is then unknown. The
    // matching entry is walked to its end too, which checks its fields before the second pass
    // reads them.
    for (size_t entry = 0; entry < entryCount && offset < end && !found; ++entry) {
        entryStart = offset;
        for (const PagedFieldDescriptor& descriptor : descriptors) {
            Field field;
            if (!NextField(page, end, offset, descriptor, field)) return false;
            // The comparison includes the first byte, so its upper three bits must match as well,
            // not just the length.
            if (field.m_kind == kPagedFieldKey && field.m_variable && field.m_size == keyLength &&
                std::memcmp(field.m_data, key, keyLength) == 0)
                found = true;
        }
    }
    if (!found) return false;

    std::vector<uint8_t> moveRecords;
    offset = entryStart;
    for (const PagedFieldDescriptor& descriptor : descriptors) {
        Field field;
        if (!NextField(page, end, offset, descriptor, field)) break;
        if (field.m_kind == kPagedFieldStatistics && statistics && field.m_size >= kPagedStatisticsSize) {
            ReadStatistics(field.m_data, *statistics);
            if (flags & kPagedColoursSwapped) ExchangeSides(*statistics);
        } else if (field.m_kind == kPagedFieldMoves && moves && field.m_variable) {
            // Skips the length byte and keeps whole pairs of move code and assessment. A length of
            // 6 leaves 5 bytes, of which 4 are copied as two moves.
            moveRecords.assign(field.m_data + 1, field.m_data + 1 + (field.m_size - 1) / 2 * 2);
        } else if (field.m_kind == kPagedFieldMarks && marks && field.m_size >= 1) {
            (*marks)[0] = field.m_data[0];
            (*marks)[1] = field.m_size >= 2 ? field.m_data[1] : 0;
        }
    }
    if (moves == nullptr) return true;

    moves->clear();
    // Stored codes count men on the normalised board, so decoding needs that board, while legality
    // is tested on the position as given.
    CPieceIndexBoard board;
    board.SetPosition(normalised.board, kScanUpward);
    CPosition before(position);
    for (size_t i = 0; i + 1 < moveRecords.size(); i += 2) {
        const uint8_t code = kPagedMovePermutation[moveRecords[i]];
        ChessMove move;
        if (code == kMoveByteNull || code > kMoveByteLastPiece || !board.DecodeMove(code, false, move)) continue;
        // The move must be mapped back before the legality test, because the position it is tested
        // on was not normalised.
        move = RestorePagedBookMove(move, flags);
        // A stored move that is not legal here is dropped with its class.
        if (!before.IsLegalMove(move)) continue;
        PagedBookMove& listed = moves->emplace_back();
        listed.m_node = CMoveNode(move);
        before.TestMove(listed.m_node, true);
        // The low five bits are the symbol and the top three the class: 0x45 is symbol 5, class 2.
        if (const int symbol = moveRecords[i + 1] & 31) listed.m_node.m_annotations.SetSymbol(symbol);
        listed.m_class = moveRecords[i + 1] >> 5;
    }
    return true;
}

// Looks up the position after each move and leaves moveStatistics[i] belonging to moves[i]. The
// moves must be legal in position, as LookUpLocked delivers them, and the lock must be held. Each
// lookup replaces m_page.
void CPagedPositionBook::AddMoveStatistics(const PositionSetup& position, std::vector<PagedBookMove>& moves,
                                           std::vector<CBookStatistics>& moveStatistics)
{
    moveStatistics.assign(moves.size(), CBookStatistics());
    CPosition after(position);
    for (size_t i = 0; i < moves.size(); ++i) {
        CMoveUndo undo;
        after.MakeMove(moves[i].m_node.GetMove(), undo);
        // Cleared first because a lookup leaves the marks alone when the entry has none.
        moves[i].m_marks = {};
        // A move that leads out of the book stays in the list with default statistics.
        if (!LookUpLocked(after.GetSetup(), &moveStatistics[i], nullptr, &moves[i].m_marks))
            moveStatistics[i] = CBookStatistics();
        after.UnmakeMove(moves[i].m_node.GetMove(), undo);
    }
    // The moves are passed along so that they are reordered together with their statistics.
    SortBookStatistics(moveStatistics, CompareBookStatisticsByGamesAscending, &moves);
}

// One lock covers the entry and the lookups after its moves. When the position is missing, neither
// vector is changed.
bool CPagedPositionBook::LookUpWithMoveStatistics(const PositionSetup& position, CBookStatistics* statistics,
                                                  std::vector<PagedBookMove>& moves,
                                                  std::vector<CBookStatistics>& moveStatistics)
{
    std::lock_guard lock(m_lock);
    if (!LookUpLocked(position, statistics, &moves, nullptr)) return false;
    AddMoveStatistics(position, moves, moveStatistics);
    return true;
}

// Returns the end of what was written, which is entries itself when the position is not found. The
// array needs room for kBookMoveCapacity moves. The class stored in the book is not passed on:
// each move is given the same one.
BookMoveEntry* CPagedPositionBook::GetMoves(const PositionSetup& position, BookMoveEntry* entries)
{
    std::vector<PagedBookMove> moves;
    std::vector<CBookStatistics> moveStatistics;
    if (!LookUpWithMoveStatistics(position, nullptr, moves, moveStatistics)) return entries;
    for (size_t i = 0; i < moves.size() && i < kBookMoveCapacity; ++i) {
        const ChessMove move = moves[i].m_node.GetMove();
        *entries++ = BookMoveEntry{static_cast<uint8_t>(move.from), static_cast<uint8_t>(move.to), move.promotion, 0,
                                   kBookClassInteresting};
    }
    return entries;
}

bool CPagedPositionBook::GetStatistics(const PositionSetup& position, CBookStatistics& statistics,
                                       std::vector<CMoveNode>& moves, std::vector<CBookStatistics>& moveStatistics)
{
    std::vector<PagedBookMove> found;
    if (!LookUpWithMoveStatistics(position, &statistics, found, moveStatistics)) return false;
    moves.clear();
    moves.reserve(found.size());
    // The nodes are moved out in order, so they still match moveStatistics by index.
    for (PagedBookMove& move : found)
        moves.push_back(std::move(move.m_node));
    return true;
}

ChessMove CPagedPositionBook::ChooseMove(const PositionSetup& position)
{
    std::lock_guard lock(m_lock);
    const BookMode mode = GetBookMode();
    if (mode == kBookModeOff) return {};
    // Random mode draws evenly among the legal book moves and ignores classes, symbols, marks and
    // results. The empty test must come first, as the draw indexes the list.
    if (mode == kBookModeRandom) {
        std::vector<PagedBookMove> moves;
        if (!LookUpLocked(position, nullptr, &moves, nullptr) || moves.empty()) return {};
        return moves[static_cast<size_t>(ScaleBookRandom(BookRandom15(), static_cast<double>(moves.size())))]
            .m_node.GetMove();
    }
    return ChooseWeighted(position);
}

std::vector<PagedBookWeightedMove> CPagedPositionBook::WeighMoves(const PositionSetup& position)
{
    std::lock_guard lock(m_lock);
    return WeighMovesLocked(position);
}

// Weighs a move by its share of the games times its score, then by its class, marks and symbol.
// With d[0] at 1, moves of 300 and 100 games scoring 0.5 and 0.75 get 300/400 * 0.5 * 1000 = 375
// and 100/400 * 0.75 * 1000 = 187, if they pass the limits.
std::vector<PagedBookWeightedMove> CPagedPositionBook::WeighMovesLocked(const PositionSetup& position)
{
    const BookWeightTable& table = m_table;
    const double* d = table.m_factors;
    std::vector<PagedBookMove> moves;
    if (!LookUpLocked(position, nullptr, &moves, nullptr)) return {};
    // Dropped before the statistics are read, which saves their lookups and keeps their games out
    // of the sum below.
    std::erase_if(moves, [&](const PagedBookMove& move) {
        return ClassFactor(table, move.m_class) <= 0.0001 || SymbolFactor(table, MoveSymbol(move.m_node)) <= 0.0001;
    });
    if (moves.empty()) return {};
    std::vector<CBookStatistics> statistics;
    AddMoveStatistics(position, moves, statistics);

    const int side = position.sideToMove != 0 ? 1 : 0;
    double sum = 0.0;
    int gmin = INT_MAX;
    for (const CBookStatistics& s : statistics) {
        if (s.m_scoredGames <= 0) continue;
        sum += std::pow(static_cast<double>(s.m_scoredGames), d[0]);
        gmin = std::min(gmin, s.m_scoredGames);
    }
    std::vector<PagedBookWeightedMove> weighed(moves.size());
    // These equal weights stand when no move has scored games; the division by sum is then
    // skipped.
    for (size_t i = 0; i < moves.size(); ++i) {
        weighed[i].m_move = moves[i].m_node.GetMove();
        weighed[i].m_weight = 1000;
    }
    if (gmin != INT_MAX) {
        // An unplayed move is treated as having gmin games and a score of 0.5. Raising gmin to the
        // minimum keeps such a move from failing the games limit: with a minimum of 5 and a
        // smallest count of 3 it gets 5.
        gmin = std::max(gmin, table.m_minimumGames);
        for (size_t i = 0; i < moves.size(); ++i) {
            const CBookStatistics& s = statistics[i];
            int games = s.m_scoredGames;
            double score = 0.5;
            if (games > 0)
                score = ((side == 0 ? s.m_whiteWins : s.m_blackWins) + 0.5 * s.m_draws) / games;
            else
                games = gmin;
            // A move with too few games still counts when the average rating of the side to move
            // is 2600 or more.
            if (score < d[1] || (games < table.m_minimumGames && s.GetAverageElo(side) < 2600))
                weighed[i].m_weight = 0;
            else
                weighed[i].m_weight =
                    ClampBookWeight(std::pow(static_cast<double>(games), d[0]) / sum * score * 1000.0);
        }
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        double markFactor = 1.0;
        if (moves[i].m_marks[0] & kPagedMarkWeak) markFactor = d[9];
        // Multiplies where the weak mark assigns, so a position with both marks gets d[9] * d[10].
        if (moves[i].m_marks[0] & kPagedMarkStrong) markFactor *= d[10];
        int& weight = weighed[i].m_weight;
        // Each step cuts to a whole number, so the order matters in small weights: 5 halved twice
        // gives 2, then 1.
        weight = ClampBookWeight(weight * ClassFactor(table, moves[i].m_class));
        weight = ClampBookWeight(weight * markFactor);
        weight = ClampBookWeight(weight * SymbolFactor(table, MoveSymbol(moves[i].m_node)));
    }
    // ChooseWeighted relies on this order: the heaviest move comes first and moves of weight 0
    // come last.
    std::stable_sort(
        weighed.begin(), weighed.end(),
        [](const PagedBookWeightedMove& a, const PagedBookWeightedMove& b) { return a.m_weight > b.m_weight; });
    return weighed;
}

ChessMove CPagedPositionBook::ChooseWeighted(const PositionSetup& position)
{
    const std::vector<PagedBookWeightedMove> moves = WeighMovesLocked(position);
    // The list is sorted, so a first weight of 0 means that no move may be played, and a second of
    // 0 that just one may.
    if (moves.empty() || moves[0].m_weight == 0) return {};
    if (moves.size() == 1 || moves[1].m_weight == 0 || GetBookMode() == kBookModeBestMove) return moves[0].m_move;
    // Single weights can reach INT_MAX, so the total needs 64 bits.
    int64_t total = 0;
    for (const PagedBookWeightedMove& move : moves)
        total += move.m_weight;
    // Walks the weights until the draw is used up. With weights 375 and 187 a draw of 24576 gives
    // r = 421; taking off 375 leaves 46, and 187 more goes below 0, so the second move is played.
    // A move of weight 0 cannot be hit.
    int64_t r = static_cast<int64_t>(BookRandom15() / 32768.0 * static_cast<double>(total));
    for (const PagedBookWeightedMove& move : moves) {
        r -= move.m_weight;
        if (r < 0) return move.m_move;
    }
    return moves[0].m_move;
}

// A damaged book is returned as well, so callers check GetFileState. An exception from Open passes
// through and the book is freed.
std::unique_ptr<CPagedPositionBook> OpenPagedPositionBook(const std::wstring& vtgPath)
{
    auto book = std::make_unique<CPagedPositionBook>();
    book->Open(vtgPath);
    return book;
}

} // namespace talvorn
