/*
 * Reads Polyglot books: files of fixed-size entries sorted by position key. A lookup hashes the
 * position, bisects the file for the first entry with that key and reads the run that follows.
 * GetEntries then sorts the run by weight and checks its moves for legality, and both GetMoves and
 * ChooseMove build on that list. The file and the cached probe keys are shared and guarded by
 * m_lock, which ReadEntries takes; the helpers it calls expect it held.
 */
#include "databases/books/PolyglotBook.h"

#include "databases/books/BookRandom.h"
#include "databases/books/PolyglotRandomTable.h"

#include <algorithm>
#include <cmath>

namespace talvorn {

namespace {

// Polyglot kind order per piece kind (pawn 0, knight 1, bishop 2, rook 3,
// queen 4, king 5) indexed by the program's kind (king 1 ... pawn 6).
constexpr int kPolyglotKind[8] = {-1, 5, 4, 1, 2, 3, 0, -1};

// Entries are stored big-endian, so the bytes are put together by hand and the result does not
// depend on the machine.
uint64_t ReadBigEndian64(const unsigned char* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

uint16_t ReadBigEndian16(const unsigned char* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }

// Weight ratio classes: > 0.2 good, > 0.1 interesting, > 0.02 dubious, else bad.
int32_t ClassOfWeight(uint16_t weight, uint16_t heaviest)
{
    // Without this test a list whose weights are all 0 would divide by 0.
    if (heaviest == 0) return kBookClassBad;
    const double ratio = static_cast<double>(weight) / heaviest;
    // The limits are exclusive: 20 against a heaviest weight of 100 is exactly 0.2 and so counts
    // as interesting.
    if (ratio > 0.2) return kBookClassGood;
    if (ratio > 0.1) return kBookClassInteresting;
    if (ratio > 0.02) return kBookClassDubious;
    return kBookClassBad;
}

} // namespace

// XORs one table number for each man, castling right, en-passant file and for White to move. The
// result must match the keys in the file bit for bit, so table order and indices cannot change.
uint64_t ComputePolyglotKey(const CPosition& position)
{
    uint64_t key = 0;
    for (int square = 0; square < 64; ++square) {
        const int piece = position.m_board[square];
        const int kind = kPolyglotKind[piece & 7];
        if (piece == 0 || kind < 0) continue;
        const int white = (piece & 8) ? 0 : 1;
        // Squares run up the files here (file * 8 + row), while the table runs along the rows. A
        // white pawn on e4 is square 35, row 3 and file 4, and takes number 64 * 1 + 8 * 3 + 4 =
        // 92.
        const int row = square & 7;
        const int file = square >> 3;
        key ^= kPolyglotRandom[64 * (2 * kind + white) + 8 * row + file];
    }
    const int castling = position.m_castling;
    if (castling & kWhiteKingSide) key ^= kPolyglotRandom[kPolyglotCastleOffset + 0];
    if (castling & kWhiteQueenSide) key ^= kPolyglotRandom[kPolyglotCastleOffset + 1];
    if (castling & kBlackKingSide) key ^= kPolyglotRandom[kPolyglotCastleOffset + 2];
    if (castling & kBlackQueenSide) key ^= kPolyglotRandom[kPolyglotCastleOffset + 3];
    // The position keeps an en-passant file only when a capture there is
    // possible, which is when the format counts it.
    const int enPassant = position.m_enPassantFile;
    // The range test keeps a position without an en-passant file from indexing the table.
    if (enPassant >= 0 && enPassant < 8) key ^= kPolyglotRandom[kPolyglotEnPassantOffset + enPassant];
    if (position.m_sideToMove == 0) key ^= kPolyglotRandom[kPolyglotTurnOffset];
    return key;
}

// Unpacks three-bit fields, lowest first: target file and row, origin file and row, promotion. 796
// is 4, 3, 4, 1, so from 33 to 35, or e2 to e4. Legality is not tested here; GetEntries does that.
ChessMove DecodePolyglotMove(const CPosition& position, uint16_t move)
{
    const int toFile = move & 7;
    const int toRow = (move >> 3) & 7;
    const int fromFile = (move >> 6) & 7;
    const int fromRow = (move >> 9) & 7;
    const int promotionField = (move >> 12) & 7;
    const int from = fromFile * 8 + fromRow;
    int to = toFile * 8 + toRow;

    // Field values above 4 are read as a queen too, so the lookup stays within the array.
    static constexpr int kPromotion[8] = {0, kKnight, kBishop, kRook, kQueen, kQueen, kQueen, kQueen};
    int promotion = kPromotion[promotionField];
    // Promotion pieces carry their colour, and without the black bit the move would not equal the
    // generated legal one.
    if (promotion != 0 && position.m_sideToMove == 1) promotion |= kBlack;

    // Castling is stored as the king moving onto its own rook.
    const int piece = position.m_board[from];
    // Testing for the king matters: a rook going from e1 to h1 has the same squares and must stay
    // as it is. A castling move already stored as e1 to g1 passes through unchanged.
    const int e1 = SquareOf(4, 0), e8 = SquareOf(4, 7);
    if (piece == kKing && from == e1) {
        if (to == SquareOf(7, 0))
            to = SquareOf(6, 0);
        else if (to == SquareOf(0, 0))
            to = SquareOf(2, 0);
    } else if (piece == (kKing | kBlack) && from == e8) {
        if (to == SquareOf(7, 7))
            to = SquareOf(6, 7);
        else if (to == SquareOf(0, 7))
            to = SquareOf(2, 7);
    }
    return ChessMove(from, to, promotion);
}

// Roots flatten the differences, so lighter moves are played more often. Weights 10000 and 100
// stand at 100 to 1; Blitz makes them 100 and 10, and Gambit takes the fourth root and narrows
// them further. Other modes use the weight as stored.
uint16_t PolyglotChoiceWeight(uint16_t weight, BookMode mode)
{
    if (mode == kBookModeBlitz) return static_cast<uint16_t>(std::sqrt(static_cast<double>(weight)));
    if (mode == kBookModeGambit) return static_cast<uint16_t>(std::pow(static_cast<double>(weight), 0.25));
    return weight;
}

// The file is opened before any member changes, so when this throws, the book opened earlier stays
// usable.
void CPolyglotBook::Open(const std::wstring& path)
{
    auto file = std::make_unique<CFile>();
    file->Open(path, CFile::modeRead | CFile::shareDenyWrite);
    Open(std::move(file));
}

void CPolyglotBook::Open(std::unique_ptr<CFile> stream)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_file = std::move(stream);
    m_entryCount = 0;
    // Cached probe keys belong to one file and one entry count, so they must go when the stream is
    // replaced.
    m_probeKeys.clear();
    m_probeKnown.clear();
    const uint64_t length = m_file->GetLength();
    // The count is still 0 here, which makes lookups in a damaged book come back empty. A file of
    // length 0 passes and gives a ready book without entries.
    if (length % kPolyglotEntrySize != 0) {
        SetFileState(BookFileState::Damaged);
        return;
    }
    SetFileState(BookFileState::Ready);
    m_entryCount = length / kPolyglotEntrySize;
}

// The bisection starts from the same range each time, so a given node always stands for the same
// index and its key can be cached by node. Children of node n are 2n and 2n + 1, starting from 1.
uint64_t CPolyglotBook::ProbeKey(size_t node, uint64_t index)
{
    if (node >= kCachedProbes) return ReadKeyAt(index);
    if (m_probeKeys.empty()) {
        m_probeKeys.assign(kCachedProbes, 0);
        m_probeKnown.assign(kCachedProbes, false);
    }
    // Known probes have their own flags because 0 can be a real key.
    if (!m_probeKnown[node]) {
        m_probeKeys[node] = ReadKeyAt(index);
        m_probeKnown[node] = true;
    }
    return m_probeKeys[node];
}

// Needs high - low below kTailEntries, or the buffer would be too small. When no key read is large
// enough the answer is high, which the caller checks again by comparing keys.
uint64_t CPolyglotBook::FindInRange(uint64_t key, uint64_t low, uint64_t high)
{
    unsigned char bytes[kTailEntries * kPolyglotEntrySize];
    const size_t count = static_cast<size_t>(high - low + 1);
    m_file->Seek(static_cast<int64_t>(low * kPolyglotEntrySize), SeekFrom::Begin);
    const size_t got = m_file->Read(bytes, count * kPolyglotEntrySize) / kPolyglotEntrySize;
    for (size_t i = 0; i < got; ++i)
        if (ReadBigEndian64(bytes + i * kPolyglotEntrySize) >= key) return low + i;
    return high;
}

uint64_t CPolyglotBook::ReadKeyAt(uint64_t index)
{
    unsigned char bytes[8] = {};
    m_file->Seek(static_cast<int64_t>(index * kPolyglotEntrySize), SeekFrom::Begin);
    m_file->Read(bytes, sizeof bytes);
    return ReadBigEndian64(bytes);
}

// Writes the entries in file order and returns their end, or entries itself when there are none.
// The array must hold kBookMoveCapacity entries; a longer run is cut there.
PolyglotEntry* CPolyglotBook::ReadEntries(uint64_t key, PolyglotEntry* entries)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Also protects the subtraction below, which would wrap for an empty book.
    if (m_entryCount == 0) return entries;
    try {
        // Bisect for the first entry whose key is not below the wanted one.
        // The probes near the top of the bisection are the same for every
        // lookup and are kept; the last few entries are read in one go.
        uint64_t low = 0;
        uint64_t high = m_entryCount - 1;
        size_t node = 1; // place of the probe in the bisection tree
        while (low < high) {
            if (high - low < kTailEntries) {
                low = FindInRange(key, low, high);
                break;
            }
            const uint64_t middle = low + (high - low) / 2;
            // An equal key moves high down, so the search ends on the first of several entries
            // with the same key. For keys 3, 5, 5, 8 and a wanted 5, plain bisection probes index
            // 1, then 0, and ends on 1.
            if (key > ProbeKey(node, middle)) {
                low = middle + 1;
                node = 2 * node + 1;
            } else {
                high = middle;
                node = 2 * node;
            }
        }

        // Read the run of entries with the key, a block at a time.
        constexpr size_t kBlockEntries = 16;
        unsigned char block[kBlockEntries * kPolyglotEntrySize];
        PolyglotEntry* out = entries;
        // low is just the place where the key would be. If the book lacks it, the first comparison
        // below fails and nothing is returned.
        uint64_t index = low;
        m_file->Seek(static_cast<int64_t>(index * kPolyglotEntrySize), SeekFrom::Begin);
        while (index < m_entryCount && static_cast<size_t>(out - entries) < kBookMoveCapacity) {
            const uint64_t wanted = std::min<uint64_t>(kBlockEntries, m_entryCount - index);
            const size_t got =
                m_file->Read(block, static_cast<size_t>(wanted * kPolyglotEntrySize)) / kPolyglotEntrySize;
            // A file that yields no whole entry ends the run; without this the loop would not
            // advance.
            if (got == 0) break;
            for (size_t i = 0; i < got; ++i, ++index) {
                const unsigned char* bytes = block + i * kPolyglotEntrySize;
                if (ReadBigEndian64(bytes) != key || static_cast<size_t>(out - entries) >= kBookMoveCapacity)
                    return out;
                out->m_key = key;
                out->m_move = ReadBigEndian16(bytes + 8);
                out->m_weight = ReadBigEndian16(bytes + 10);
                // Keeps the place in the file, which is lost once GetEntries sorts by weight.
                out->m_index = static_cast<uint32_t>(out - entries);
                ++out;
            }
        }
        return out;
    } catch (const CFileException&) {
        // A read error is no book move, like any other failed lookup.
        return entries;
    }
}

// The heaviest entry comes first and equal weights keep their file order. GetMoves measures the
// classes against that first entry, and ChooseMove plays it in best-move mode.
PolyglotEntry* CPolyglotBook::GetEntries(const CPosition& position, PolyglotEntry* entries)
{
    PolyglotEntry* end = ReadEntries(ComputePolyglotKey(position), entries);
    if (end == entries) return entries;
    std::stable_sort(entries, end,
                     [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.m_weight > b.m_weight; });

    CPosition copy(position);
    std::vector<ChessMove> legal;
    copy.GetLegalMoves(legal);
    for (PolyglotEntry* entry = entries; entry != end; ++entry) {
        const ChessMove move = DecodePolyglotMove(position, entry->m_move);
        // One illegal move discards the whole list, since the entries share one key and evidently
        // do not fit this position.
        if (std::find(legal.begin(), legal.end(), move) == legal.end()) return entries;
    }
    return end;
}

// The returned end equals out when the book has no moves here. Classes compare each weight with
// the heaviest, so they are relative to this position.
BookMoveEntry* CPolyglotBook::GetMoves(const PositionSetup& setup, BookMoveEntry* out)
{
    const CPosition position(setup);
    PolyglotEntry entries[kBookMoveCapacity];
    PolyglotEntry* end = GetEntries(position, entries);
    for (PolyglotEntry* entry = entries; entry != end; ++entry) {
        const ChessMove move = DecodePolyglotMove(position, entry->m_move);
        out->m_from = static_cast<uint8_t>(move.from);
        out->m_to = static_cast<uint8_t>(move.to);
        out->m_promotion = move.promotion;
        out->m_class = ClassOfWeight(entry->m_weight, entries[0].m_weight);
        ++out;
    }
    return out;
}

// Returns a default move when the mode is off or nothing is found. It takes no lock itself, since
// ReadEntries locks for the file access.
ChessMove CPolyglotBook::ChooseMove(const PositionSetup& setup)
{
    const BookMode mode = GetBookMode();
    if (mode == kBookModeOff) return ChessMove();
    const CPosition position(setup);
    PolyglotEntry entries[kBookMoveCapacity];
    PolyglotEntry* end = GetEntries(position, entries);
    const int count = static_cast<int>(end - entries);
    if (count == 0) return ChessMove();

    int chosen = 0;
    if (mode == kBookModeRandom) {
        if (count > 1) chosen = ScaleBookRandom(BookRandom15(), count);
    } else if (mode != kBookModeBestMove && count > 1) {
        // Weighted draw on the adjusted weights. In Blitz mode 100 and 25 become 10 and 5, total
        // 15; a draw of 12 leaves 2 after the first move and goes below 0 at the second, which is
        // played.
        int weights[kBookMoveCapacity];
        int total = 0;
        for (int i = 0; i < count; ++i) {
            weights[i] = PolyglotChoiceWeight(entries[i].m_weight, mode);
            total += weights[i];
        }
        int r = ScaleBookRandom(BookRandom15(), total);
        for (int i = 0; i < count; ++i) {
            r -= weights[i];
            if (r < 0) {
                chosen = i;
                break;
            }
        }
    }
    // Keeps the index inside the list whatever the draw returned.
    chosen = std::clamp(chosen, 0, count - 1);
    return DecodePolyglotMove(position, entries[chosen].m_move);
}

bool CPolyglotBook::GetDescription(std::wstring& title, std::wstring& authors) const
{
    return ReadBookDescription(GetPath(), L"DescrBIN", title, authors);
}

// Open may throw, which frees the book; a damaged one is returned, and its lookups find nothing.
std::unique_ptr<CPolyglotBook> OpenPolyglotBook(const std::wstring& path)
{
    auto book = std::make_unique<CPolyglotBook>();
    book->Open(path);
    return book;
}

} // namespace talvorn
