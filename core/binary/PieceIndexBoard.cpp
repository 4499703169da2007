/*
 * Turns chess moves into single bytes and back by naming a piece instance and its displacement
 * modulo 8. Lookup tables for both directions are built at compile time from the same range and
 * step tables, so the two sides agree on the numbering. The board keeps two linked views, a value
 * per square and a square per instance: SetPosition fills them, and ApplyMove must follow every
 * move played, because a byte has meaning only against the current numbering. Moves that get no
 * byte go through the 16-bit escaped form at the end.
 */
#include "core/binary/PieceIndexBoard.h"

#include "core/chess/Position.h"

#include <array>
#include <cstring>

namespace talvorn {

namespace {

struct Displacement {
    int8_t file;
    int8_t rank;
};

// The index of a step is its code, so reordering a step table would change what stored bytes mean.
// Codes 8 and 9 are the two-file castling steps.
constexpr Displacement kKingSteps[10] = {{0, 1},   {1, 1},  {1, 0},  {1, -1}, {0, -1},
                                         {-1, -1}, {-1, 0}, {-1, 1}, {2, 0},  {-2, 0}};
constexpr Displacement kKnightSteps[8] = {{2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1}};
constexpr Displacement kWhitePawnSteps[4] = {{0, 1}, {0, 2}, {1, 1}, {-1, 1}};
// Black's steps are White's turned by half a circle: code 2 is (1, 1) for White and (-1, -1) for
// Black.
constexpr Displacement kBlackPawnSteps[4] = {{0, -1}, {0, -2}, {-1, -1}, {1, -1}};

// Line pieces share one numbering: 0-6 along the file, 7-13 along the rank,
// 14-20 (+k, +k), 21-27 (+k, -k).
constexpr Displacement LineStep(int code)
{
    // Only positive distances are needed, because modulo 8 a step of -3 equals one of +5. Code 17
    // gives k = 4 in group 2, so (+4, +4).
    const int k = code % 7 + 1;
    switch (code / 7) {
    case 0: return {0, static_cast<int8_t>(k)};
    case 1: return {static_cast<int8_t>(k), 0};
    case 2: return {static_cast<int8_t>(k), static_cast<int8_t>(k)};
    default: return {static_cast<int8_t>(k), static_cast<int8_t>(-k)};
    }
}

// One row per range of move bytes: the first byte, the piece kind, the
// instance, the first code and the number of codes.
struct ByteRange {
    uint8_t first;
    uint8_t kind;
    uint8_t instance;
    uint8_t firstCode;
    uint8_t codes;
};

// Each row starts where the one before it ends, from 1 up to 234. Bishops begin at code 14 because
// they use only the diagonal half of the line numbering; third pieces and extra queens follow the
// pawns.
constexpr ByteRange kRanges[] = {
    {1, kKing, 0, 0, 10},     {11, kQueen, 0, 0, 28},   {39, kRook, 0, 0, 14},  {53, kRook, 1, 0, 14},
    {67, kBishop, 0, 14, 14}, {81, kBishop, 1, 14, 14}, {95, kKnight, 0, 0, 8}, {103, kKnight, 1, 0, 8},
    {111, kPawn, 0, 0, 4},    {115, kPawn, 1, 0, 4},    {119, kPawn, 2, 0, 4},  {123, kPawn, 3, 0, 4},
    {127, kPawn, 4, 0, 4},    {131, kPawn, 5, 0, 4},    {135, kPawn, 6, 0, 4},  {139, kPawn, 7, 0, 4},
    {143, kQueen, 1, 0, 28},  {171, kQueen, 2, 0, 28},  {199, kRook, 2, 0, 14}, {213, kBishop, 2, 14, 14},
    {227, kKnight, 2, 0, 8},
};

struct ByteMeaning {
    uint8_t kind = 0; // 0: not a piece byte
    uint8_t instance = 0;
    uint8_t code = 0;
};

// Bytes outside the ranges keep kind 0, which is how DecodeMove recognises them. Byte 60 lies 7
// past the second rook's first byte 53, so it means code 7, one file up.
constexpr std::array<ByteMeaning, 256> BuildByteMeanings()
{
    std::array<ByteMeaning, 256> meanings{};
    for (const ByteRange& range : kRanges)
        for (int i = 0; i < range.codes; ++i)
            meanings[range.first + i] = {range.kind, range.instance, static_cast<uint8_t>(range.firstCode + i)};
    return meanings;
}

constexpr std::array<ByteMeaning, 256> kByteMeanings = BuildByteMeanings();

// First byte of each kind's instances (index kind * 8 + instance), 0 for none.
constexpr std::array<uint8_t, 64> BuildFirstBytes()
{
    // The first code is subtracted here so that EncodeMove can add a code directly: the second
    // bishop stores 81 - 14 = 67, and its codes 14-27 give 81-94.
    std::array<uint8_t, 64> first{};
    for (const ByteRange& range : kRanges)
        first[range.kind * 8 + range.instance] = static_cast<uint8_t>(range.first - range.firstCode);
    return first;
}

constexpr std::array<uint8_t, 64> kFirstBytes = BuildFirstBytes();

// Code of a displacement (file change, rank change, each mod 8) per code
// family; -1 where the family has none.
struct CodeTables {
    int8_t king[8][8];
    int8_t line[8][8];
    int8_t knight[8][8];
    int8_t pawn[8][8];
};

// The remainder of a negative number is negative in C++, so 8 is added and reduced again: -3
// becomes 5.
constexpr int Mod8(int value) { return ((value % 8) + 8) % 8; }

constexpr CodeTables BuildCodeTables()
{
    CodeTables t{};
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r)
            t.king[f][r] = t.line[f][r] = t.knight[f][r] = t.pawn[f][r] = -1;
    for (int code = 0; code < 10; ++code)
        t.king[Mod8(kKingSteps[code].file)][Mod8(kKingSteps[code].rank)] = static_cast<int8_t>(code);
    // Later codes first, so (4, 4) keeps code 17 and code 24 is never written.
    for (int code = 27; code >= 0; --code) {
        const Displacement step = LineStep(code);
        t.line[Mod8(step.file)][Mod8(step.rank)] = static_cast<int8_t>(code);
    }
    for (int code = 0; code < 8; ++code)
        t.knight[Mod8(kKnightSteps[code].file)][Mod8(kKnightSteps[code].rank)] = static_cast<int8_t>(code);
    // Both colours can share one table because their displacements never coincide modulo 8:
    // White's rank changes are 1 and 2, Black's 7 and 6.
    for (int code = 0; code < 4; ++code) {
        t.pawn[Mod8(kWhitePawnSteps[code].file)][Mod8(kWhitePawnSteps[code].rank)] = static_cast<int8_t>(code);
        t.pawn[Mod8(kBlackPawnSteps[code].file)][Mod8(kBlackPawnSteps[code].rank)] = static_cast<int8_t>(code);
    }
    return t;
}

constexpr CodeTables kCodes = BuildCodeTables();

// The four arrays are read with one index: White short, White long, Black short, Black long.
// Squares count up along a file, so 32 is e1 and 39 is e8; in row 0 the king goes 32 to 48 and the
// rook 56 to 40.
constexpr int kRookCastlingFrom[4] = {56, 0, 63, 7};
constexpr int kRookCastlingTo[4] = {40, 24, 47, 31};
constexpr int kKingCastlingFrom[4] = {32, 32, 39, 39};
constexpr int kKingCastlingTo[4] = {48, 16, 55, 23};

} // namespace

// Kinds that are no piece get 0, which makes HasEntry and GetSquare turn them down.
int CPieceIndexBoard::InstanceLimit(int kind)
{
    switch (kind) {
    case kKing: return 1;
    case kPawn: return 8;
    case kQueen:
    case kRook:
    case kBishop:
    case kKnight: return 3;
    default: return 0;
    }
}

void CPieceIndexBoard::Clear()
{
    std::memset(m_values, 0, sizeof m_values);
    std::memset(m_squares, -1, sizeof m_squares);
}

int CPieceIndexBoard::GetSquare(int piece, int instance) const
{
    // Entry indexes the array unchecked, so the bounds are tested here.
    if (instance < 0 || instance >= InstanceLimit(piece & 7)) return -1;
    return Entry(piece, instance);
}

void CPieceIndexBoard::SetPosition(const uint8_t board[64], int scanMode)
{
    std::memset(m_squares, -1, sizeof m_squares);
    // With another scan mode the square values keep their old contents; only the list is emptied.
    if (scanMode != kScanUpward && scanMode != kScanDownward) return;
    std::memset(m_values, 0, sizeof m_values);
    int counts[16] = {};
    for (int i = 0; i < 64; ++i) {
        // The scan order decides who is instance 0. With rooks on squares 0 and 56, an upward scan
        // numbers square 0 first and a downward scan square 56, so writer and reader must use the
        // same mode.
        const int square = scanMode == kScanUpward ? i : 63 - i;
        const int code = board[square] & 15;
        const int limit = InstanceLimit(code & 7);
        if (code == 0 || limit == 0) continue;
        const int n = counts[code];
        if (n < limit) {
            m_values[square] = static_cast<uint8_t>(code + 16 * n);
            Entry(code, n) = static_cast<int8_t>(square);
            ++counts[code];
        } else {
            // A fourth queen gets its code + 48. HasEntry sees instance 3 against a limit of 3 and
            // treats it as unlisted.
            m_values[square] = static_cast<uint8_t>(code + 16 * limit);
        }
    }
}

void CPieceIndexBoard::SetPosition(const CPosition& position, int scanMode) { SetPosition(position.m_board, scanMode); }

bool CPieceIndexBoard::DecodeMove(uint8_t byte, bool blackToMove, ChessMove& move) const
{
    const ByteMeaning meaning = kByteMeanings[byte];
    if (meaning.kind == 0) return false;
    // The byte itself carries no colour, so the side to move selects the list.
    const int piece = meaning.kind | (blackToMove ? kBlack : 0);
    const int from = Entry(piece, meaning.instance);
    if (from < 0) return false;
    Displacement step;
    switch (meaning.kind) {
    case kKing: step = kKingSteps[meaning.code]; break;
    case kKnight: step = kKnightSteps[meaning.code]; break;
    case kPawn: step = blackToMove ? kBlackPawnSteps[meaning.code] : kWhitePawnSteps[meaning.code]; break;
    default: step = LineStep(meaning.code); break;
    }
    // Steps wrap around the board edge: from file 6 a step of +5 gives 11, so file 3. Only the
    // presence of the instance is checked, not whether the move is legal.
    const int toFile = Mod8(FileOf(from) + step.file);
    const int toRank = Mod8(RankOf(from) + step.rank);
    move = ChessMove(from, SquareOf(toFile, toRank), 0);
    return true;
}

uint8_t CPieceIndexBoard::EncodeMove(const ChessMove& move) const
{
    if (move.promotion != 0) return kMoveByteEscape;
    if (move.IsNull()) return kMoveByteNull;
    if (move.from < 0 || move.from > 63 || move.to < 0 || move.to > 63) return kMoveByteEscape;
    const uint8_t value = m_values[move.from];
    if (!HasEntry(value)) return kMoveByteEscape;
    const int kind = value & 7;
    const int instance = value >> 4;
    const int df = Mod8(FileOf(move.to) - FileOf(move.from));
    const int dr = Mod8(RankOf(move.to) - RankOf(move.from));
    int code;
    switch (kind) {
    case kKing: code = kCodes.king[df][dr]; break;
    case kKnight: code = kCodes.knight[df][dr]; break;
    case kPawn: code = kCodes.pawn[df][dr]; break;
    case kRook:
        code = kCodes.line[df][dr];
        // Codes above 13 are diagonals, which the rook ranges have no bytes for.
        if (code > 13) code = -1;
        break;
    case kBishop:
        code = kCodes.line[df][dr];
        // This also catches -1, the mark for a displacement without a code.
        if (code < 14) code = -1;
        break;
    default: code = kCodes.line[df][dr]; break;
    }
    if (code < 0) return kMoveByteEscape;
    // A second bishop moving two files down and two ranks up has changes 6 and 2 modulo 8, hence
    // code 26 and byte 67 + 26 = 93.
    return static_cast<uint8_t>(kFirstBytes[kind * 8 + instance] + code);
}

void CPieceIndexBoard::ApplyMove(const ChessMove& move)
{
    if (move.IsNull() || move.from < 0 || move.from > 63 || move.to < 0 || move.to > 63 || move.from == move.to) return;
    // Both values are saved before the squares are overwritten; the captured one also drives the
    // en passant test below.
    const uint8_t captured = m_values[move.to];
    const uint8_t mover = m_values[move.from];
    m_values[move.to] = mover;
    m_values[move.from] = 0;
    if (HasEntry(mover)) Entry(mover, mover >> 4) = move.to;
    if (captured != 0 && (captured & 7) != kKing) RemovePiece(captured);

    const int kind = mover & 7;
    if (kind == kPawn) {
        if (move.promotion != 0) {
            const int piece = (move.promotion & 7) | (mover & kBlack);
            const int limit = InstanceLimit(piece & 7);
            // The pawn's number stays vacant and the other pawns keep theirs.
            if (HasEntry(mover)) Entry(mover, mover >> 4) = -1;
            int instance = 0;
            // The new piece takes the lowest free instance. When none is free the loop stops at
            // the limit, and the value stored below marks the man as unlisted.
            while (instance < limit && Entry(piece, instance) >= 0)
                ++instance;
            if (instance < limit) Entry(piece, instance) = move.to;
            // A pawn that changes file onto an empty square captures en passant. The victim stands
            // on the target file and the starting rank: for 36 to 29 that is square 28.
            m_values[move.to] = static_cast<uint8_t>(piece + 16 * instance);
        } else if (captured == 0 && FileOf(move.from) != FileOf(move.to)) {
            const int victimSquare = SquareOf(FileOf(move.to), RankOf(move.from));
            const uint8_t victim = m_values[victimSquare];
            if (HasEntry(victim)) Entry(victim, victim >> 4) = -1;
            m_values[victimSquare] = 0;
        }
    } else if (kind == kKing) {
        // Castling arrives as a king move alone, so the rook is moved here; it keeps its instance
        // number.
        for (int i = 0; i < 4; ++i) {
            if (move.from != kKingCastlingFrom[i] || move.to != kKingCastlingTo[i]) continue;
            const uint8_t rook = m_values[kRookCastlingFrom[i]];
            if (rook == 0) break;
            m_values[kRookCastlingTo[i]] = rook;
            m_values[kRookCastlingFrom[i]] = 0;
            if (HasEntry(rook)) Entry(rook, rook >> 4) = static_cast<int8_t>(kRookCastlingTo[i]);
            break;
        }
    }
}

// Closes the gap a captured piece leaves. When instance 0 of three rooks goes, 1 becomes 0 and 2
// becomes 1, in the list and on the squares alike. Later bytes depend on these numbers, so encoder
// and decoder must both renumber at the same move.
void CPieceIndexBoard::RemovePiece(uint8_t value)
{
    if (!HasEntry(value)) return;
    const int piece = value & 15;
    const int kind = piece & 7;
    int instance = value >> 4;
    Entry(piece, instance) = -1;
    // Pawn numbers stay fixed for the others, so a captured pawn leaves a hole.
    if (kind == kPawn) return;
    const int limit = InstanceLimit(kind);
    while (instance + 1 < limit) {
        const int square = Entry(piece, instance + 1);
        if (square < 0) break;
        Entry(piece, instance) = static_cast<int8_t>(square);
        Entry(piece, instance + 1) = -1;
        m_values[square] = static_cast<uint8_t>(piece + 16 * instance);
        ++instance;
    }
    // Goes on only when the last slot is free, since that is the one an unlisted man can take.
    if (Entry(piece, limit - 1) >= 0) return;
    const uint8_t beyond = static_cast<uint8_t>(piece + 16 * limit);
    // The search runs upward from square 0 whatever scan mode numbered the board, and stops at the
    // first match because one slot was freed.
    for (int square = 0; square < 64; ++square) {
        if (m_values[square] == beyond) {
            m_values[square] = static_cast<uint8_t>(piece + 16 * (limit - 1));
            Entry(piece, limit - 1) = static_cast<int8_t>(square);
            break;
        }
    }
}

// With order 0, 14822 splits into from 38, to 39 and promotion bits 3: a step from the 7th to the
// 8th rank on one file, so a knight.
ChessMove DecodeEscapedMove(uint16_t value, int escapeOrder)
{
    const int low = value & 63;
    const int high = (value >> 6) & 63;
    const int from = escapeOrder == 0 ? low : high;
    const int to = escapeOrder == 0 ? high : low;
    static constexpr int kPromotionPieces[4] = {kQueen, kRook, kBishop, kKnight};
    int promotion = 0;
    const int fileDistance = FileOf(from) > FileOf(to) ? FileOf(from) - FileOf(to) : FileOf(to) - FileOf(from);
    // The moving piece is not known here, so the promotion follows from the squares alone,
    // whatever man makes the step.
    if (fileDistance <= 1) {
        const int piece = kPromotionPieces[(value >> 12) & 3];
        if (RankOf(from) == 6 && RankOf(to) == 7)
            promotion = piece;
        else if (RankOf(from) == 1 && RankOf(to) == 0)
            promotion = piece | kBlack;
    }
    return ChessMove(from, to, promotion);
}

uint16_t EncodeEscapedMove(const ChessMove& move, int escapeOrder)
{
    // Masking keeps each square within its six bits, so neither can spill into the other field.
    const int from = move.from & 63;
    const int to = move.to & 63;
    unsigned value = escapeOrder == 0 ? (from | (to << 6)) : (to | (from << 6));
    const bool promotionRanks = (RankOf(from) == 6 && RankOf(to) == 7) || (RankOf(from) == 1 && RankOf(to) == 0);
    if (move.promotion != 0 && promotionRanks) {
        switch (move.promotion & 7) {
        case kRook: value |= 1u << 12; break;
        case kBishop: value |= 2u << 12; break;
        case kKnight: value |= 3u << 12; break;
        // A queen is stored as 0 and adds no bits, so it reads the same as a move written without
        // a promotion.
        default: break;
        }
    }
    return static_cast<uint16_t>(value);
}

} // namespace talvorn
