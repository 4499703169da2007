/*
 * Sets up, copies, compares and checks positions and converts them to and from FEN. The board,
 * side to move, rights and counters are the primary state; king squares, piece counts, bishop and
 * pawn tables, hash keys and the history ring are derived. Start position, setup, FEN and
 * mirroring all finish with UpdateDerived, which rebuilds the derived part, while a copy takes it
 * over. ReadFEN runs FixUpRights before that, so rights the pieces do not support are gone by
 * then.
 */
#include "core/chess/Position.h"

#include "core/chess/HashKeys.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwctype>

namespace talvorn {

namespace {

constexpr int kE1 = SquareOf(4, 0), kA1 = SquareOf(0, 0), kH1 = SquareOf(7, 0);
constexpr int kE8 = SquareOf(4, 7), kA8 = SquareOf(0, 7), kH8 = SquareOf(7, 7);

// 0 and 1 count White's bishops on light and dark squares, 2 and 3 Black's.
int BishopColourIndex(int piece, int square) { return (ColourOf(piece) ? 2 : 0) + (IsLightSquare(square) ? 0 : 1); }

} // namespace

CPosition::CPosition() { SetStartPosition(); }

CPosition::CPosition(const PositionSetup& setup) { SetFromSetup(setup); }

CPosition::CPosition(std::wstring_view fen)
{
    // On a bad text ReadFEN returns before building the tables, so stopping here would leave them
    // not matching the board.
    if (!ReadFEN(fen)) {
        // The result is not reported; leave a consistent (empty) position.
        UpdateDerived();
    }
}

CPosition::CPosition(const CPosition& other) { *this = other; }

// A FEN or setup may state more plies than the ring holds, or a negative count, so the number of
// usable entries is bounded both ways.
int CPosition::UsedHistory() const { return std::clamp(m_reversiblePlies, 0, kHistorySize); }

CPosition& CPosition::operator=(const CPosition& other)
{
    if (this == &other) return *this;
    std::memcpy(m_board, other.m_board, sizeof m_board);
    m_enPassantFile = other.m_enPassantFile;
    m_sideToMove = other.m_sideToMove;
    m_castling = other.m_castling;
    m_reversiblePlies = other.m_reversiblePlies;
    m_moveNumber = other.m_moveNumber;
    m_kingSquare[0] = other.m_kingSquare[0];
    m_kingSquare[1] = other.m_kingSquare[1];
    std::memcpy(m_pieceCount, other.m_pieceCount, sizeof m_pieceCount);
    m_hashKey = other.m_hashKey;
    // Only the used entries are copied, moved to the front of the ring.
    const int used = other.UsedHistory();
    // Counts back from the newest entry, so the oldest lands in slot 0: with 3 used, back 3, 2, 1
    // go to slots 0, 1, 2 and the top becomes 3.
    for (int back = used; back >= 1; --back) {
        const int from = other.HistoryIndex(back);
        m_hashHistory[used - back] = other.m_hashHistory[from];
        m_stateHistory[used - back] = other.m_stateHistory[from];
    }
    // A full ring puts the top back at 0, the slot of the oldest entry.
    m_historyTop = used % kHistorySize;
    std::memcpy(m_bishopColours, other.m_bishopColours, sizeof m_bishopColours);
    std::memcpy(m_pawnFiles, other.m_pawnFiles, sizeof m_pawnFiles);
    m_placementKey64 = other.m_placementKey64;
    return *this;
}

bool CPosition::operator==(const CPosition& other) const
{
    // The key is a cheap first test, and the memcmp settles the case of different boards with
    // equal keys. Counters and history are left out, so the same position at another move number
    // compares equal.
    return m_hashKey == other.m_hashKey && m_sideToMove == other.m_sideToMove &&
        m_enPassantFile == other.m_enPassantFile && m_castling == other.m_castling &&
        std::memcmp(m_board, other.m_board, sizeof m_board) == 0;
}

void CPosition::SetStartPosition()
{
    std::memset(m_board, 0, sizeof m_board);
    constexpr uint8_t backRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
    for (int f = 0; f < 8; ++f) {
        m_board[SquareOf(f, 0)] = backRank[f];
        m_board[SquareOf(f, 1)] = kPawn;
        m_board[SquareOf(f, 6)] = kPawn | kBlack;
        m_board[SquareOf(f, 7)] = backRank[f] | kBlack;
    }
    m_sideToMove = 0;
    m_castling = kAllCastling;
    m_enPassantFile = kNoEnPassant;
    m_reversiblePlies = 0;
    m_moveNumber = 1;
    UpdateDerived();
}

bool CPosition::SetFromSetup(const PositionSetup& setup)
{
    std::memcpy(m_board, setup.board, sizeof m_board);
    m_enPassantFile = setup.enPassantFile;
    m_sideToMove = setup.sideToMove;
    m_castling = setup.castling;
    m_reversiblePlies = setup.reversiblePlies;
    // Unlike ReadFEN, this does not run FixUpRights: castling and en passant are brought into
    // range but not compared with the pieces. The result is true whatever the setup holds;
    // IsValidSetup does the judging.
    m_moveNumber = std::clamp<int32_t>(setup.moveNumber, 1, kMaxMoveNumber);
    UpdateDerived();
    return true;
}

PositionSetup CPosition::GetSetup() const
{
    PositionSetup setup;
    std::memcpy(setup.board, m_board, sizeof m_board);
    setup.enPassantFile = m_enPassantFile;
    setup.sideToMove = m_sideToMove;
    setup.castling = m_castling;
    setup.reversiblePlies = m_reversiblePlies;
    setup.moveNumber = m_moveNumber;
    return setup;
}

// Has to run after any direct change to the board. The range repairs come first because piece
// codes and colours serve as indexes below.
void CPosition::UpdateDerived()
{
    // Values written directly into the record are brought into range so that
    // the tables the rules index stay in bounds.
    for (auto& square : m_board)
        if (square > 14 || KindOf(square) == 0 || KindOf(square) == 7) square = kEmpty;
    m_sideToMove &= 1;
    m_castling &= kAllCastling;
    if (m_enPassantFile < 0 || m_enPassantFile > kNoEnPassant) m_enPassantFile = kNoEnPassant;

    std::memset(m_bishopColours, 0, sizeof m_bishopColours);
    std::memset(m_pieceCount, 0, sizeof m_pieceCount);
    std::memset(m_pawnFiles, 0, sizeof m_pawnFiles);
    // -1 stands for a missing king; with several of one colour the one on the highest square
    // number is kept.
    m_kingSquare[0] = m_kingSquare[1] = -1;
    for (int sq = 0; sq < 64; ++sq) {
        const int piece = m_board[sq];
        if (piece == kEmpty) continue;
        ++m_pieceCount[piece];
        switch (KindOf(piece)) {
        case kKing: m_kingSquare[ColourOf(piece)] = sq; break;
        case kBishop: ++m_bishopColours[BishopColourIndex(piece, sq)]; break;
        // One byte per colour and file, one bit per rank: a black pawn on e7 sets bit 6 of entry 8
        // + 4 = 12.
        case kPawn: m_pawnFiles[ColourOf(piece) * 8 + FileOf(sq)] |= uint8_t(1u << RankOf(sq)); break;
        default: break;
        }
    }
    // The positions before this one are unknown, so the entries the ply count claims are zeroed
    // rather than left with keys of an earlier game.
    const int used = UsedHistory();
    std::fill_n(m_hashHistory, used, 0u);
    std::fill_n(m_stateHistory, used, uint64_t{0});
    m_historyTop = used % kHistorySize;
    RecomputeKeys();
}

void CPosition::RecomputeKeys()
{
    uint32_t key = 0;
    uint64_t key64 = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (m_board[sq] != kEmpty) {
            // XOR does not depend on the order of the squares, and an empty board gives 0. Only
            // piece placement enters either key.
            key ^= hash_keys::Key32(sq, m_board[sq]);
            key64 ^= hash_keys::Key64(sq, m_board[sq]);
        }
    m_hashKey = key;
    m_placementKey64 = key64;
}

uint64_t CPosition::GetStateKey() const
{
    const auto& keys = hash_keys::Keys();
    // Castling and en passant are added here because they change which moves are possible. The
    // side to move is not mixed in, so it has to be compared separately where it matters. The
    // upper clamp bound means that having no en passant file uses a table entry of its own.
    return m_placementKey64 ^ keys.castling[m_castling & 15] ^
        keys.enPassant[std::clamp(m_enPassantFile, 0, kNoEnPassant)];
}

// ---------------------------------------------------------------- FEN

std::wstring CPosition::WriteFEN() const
{
    // Indexed by piece code: 1 to 6 are White's, 9 to 14 Black's, and the blanks fill codes that
    // are no piece.
    static constexpr wchar_t letters[] = L" KQNBRP  kqnbrp";
    std::wstring text;
    text.reserve(90);
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int piece = m_board[SquareOf(file, rank)];
            if (piece == kEmpty) {
                ++empty;
                continue;
            }
            // Writes the run of empty squares before the piece that ends it; the same step after
            // the loop covers a run that reaches the h-file.
            if (empty) text += static_cast<wchar_t>(L'0' + empty);
            empty = 0;
            text += letters[piece];
        }
        if (empty) text += static_cast<wchar_t>(L'0' + empty);
        if (rank) text += L'/';
    }
    text += m_sideToMove == 0 ? L" w " : L" b ";
    if ((m_castling & kAllCastling) == 0) {
        text += L'-';
    } else {
        if (m_castling & kWhiteKingSide) text += L'K';
        if (m_castling & kWhiteQueenSide) text += L'Q';
        if (m_castling & kBlackKingSide) text += L'k';
        if (m_castling & kBlackQueenSide) text += L'q';
    }
    text += L' ';
    if (m_enPassantFile < 0 || m_enPassantFile >= kNoEnPassant) {
        text += L'-';
    } else {
        text += static_cast<wchar_t>(L'a' + m_enPassantFile);
        // Only the file is stored, so the rank follows from the side to move: with White to move
        // it was Black who made the double step, and file 4 becomes e6.
        text += m_sideToMove == 0 ? L'6' : L'3';
    }
    text += L' ';
    text += std::to_wstring(m_reversiblePlies);
    text += L' ';
    text += std::to_wstring(m_moveNumber);
    return text;
}

namespace {

// A bounded left-to-right scan over the text; reading at the end gives 0.
class FenScanner {
public:
    explicit FenScanner(std::wstring_view text) : m_text(text) { }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    wchar_t Peek() const { return AtEnd() ? L'\0' : m_text[m_pos]; }
    void Advance()
    {
        if (!AtEnd()) ++m_pos;
    }
    // The 0 that Peek gives at the end is never a space, which is what stops SkipSpace there.
    static bool IsSpace(wchar_t c) { return c != L'\0' && std::iswspace(static_cast<wint_t>(c)); }
    void SkipSpace()
    {
        while (IsSpace(Peek()))
            ++m_pos;
    }
    void SkipToSpace()
    {
        while (!AtEnd() && !IsSpace(Peek()))
            ++m_pos;
    }
    // A decimal number as the C library's text-to-long conversion reads it
    // (optional sign, digits; no digits gives 0), limited to 32 bits.
    long ReadNumber()
    {
        size_t pos = m_pos;
        bool negative = false;
        if (pos < m_text.size() && (m_text[pos] == L'+' || m_text[pos] == L'-')) {
            negative = m_text[pos] == L'-';
            ++pos;
        }
        long long value = 0;
        bool digits = false;
        while (pos < m_text.size() && m_text[pos] >= L'0' && m_text[pos] <= L'9') {
            digits = true;
            // Capping after every digit keeps the product within long long however many digits
            // follow.
            value = std::min<long long>(value * 10 + (m_text[pos] - L'0'), INT_MAX);
            ++pos;
        }
        // Without digits the scan stays where it was, even in front of a sign, and the caller
        // moves on with SkipToSpace.
        if (!digits) return 0;
        m_pos = pos;
        return static_cast<long>(negative ? -value : value);
    }

private:
    std::wstring_view m_text;
    size_t m_pos = 0;
};

int PieceFromLetter(wchar_t c)
{
    switch (c) {
    case L'K': return kKing;
    case L'Q': return kQueen;
    case L'R': return kRook;
    case L'B': return kBishop;
    case L'N': return kKnight;
    case L'P': return kPawn;
    case L'k': return kKing | kBlack;
    case L'q': return kQueen | kBlack;
    case L'r': return kRook | kBlack;
    case L'b': return kBishop | kBlack;
    case L'n': return kKnight | kBlack;
    case L'p': return kPawn | kBlack;
    default: return kEmpty;
    }
}

} // namespace

// Every field gets a default first, because all those after the board may be missing. On false the
// board may be partly filled and the derived tables are not rebuilt, so the caller has to set
// another position or call UpdateDerived.
bool CPosition::ReadFEN(std::wstring_view text)
{
    std::memset(m_board, 0, sizeof m_board);
    m_sideToMove = 0;
    m_castling = 0;
    m_enPassantFile = kNoEnPassant;
    m_reversiblePlies = 0;
    m_moveNumber = 1;

    FenScanner scan(text);
    if (scan.AtEnd() || FenScanner::IsSpace(scan.Peek())) return false;

    int rank = 7, file = 0, slashes = 0;
    while (!scan.AtEnd() && !FenScanner::IsSpace(scan.Peek())) {
        const wchar_t c = scan.Peek();
        if (c >= L'0' && c <= L'9') {
            file += c - L'0';
            // Only an overlong row fails, which also catches the digit 9; a short row leaves its
            // remaining squares empty.
            if (file > 8) return false;
        } else if (c == L'/') {
            if (rank == 0) return false;
            --rank;
            file = 0;
            ++slashes;
        } else {
            const int piece = PieceFromLetter(c);
            if (piece == kEmpty || file >= 8) return false;
            m_board[SquareOf(file, rank)] = static_cast<uint8_t>(piece);
            ++file;
        }
        scan.Advance();
    }
    // Together with the test at rank 0 this demands exactly eight rows.
    if (slashes != 7) return false;

    scan.SkipSpace();
    if (!scan.AtEnd()) {
        // Anything but a lower-case w means Black to move.
        m_sideToMove = scan.Peek() == L'w' ? 0 : 1;
        scan.SkipToSpace();
        scan.SkipSpace();
    }

    while (!scan.AtEnd() && !FenScanner::IsSpace(scan.Peek())) {
        switch (scan.Peek()) {
        case L'K': m_castling |= kWhiteKingSide; break;
        case L'Q': m_castling |= kWhiteQueenSide; break;
        case L'k': m_castling |= kBlackKingSide; break;
        case L'q': m_castling |= kBlackQueenSide; break;
        case L'-': break;
        default: return false;
        }
        scan.Advance();
    }

    scan.SkipSpace();
    if (!scan.AtEnd()) {
        const wchar_t c = scan.Peek();
        if (c == L'-') {
            m_enPassantFile = kNoEnPassant;
        } else if (c >= L'a' && c <= L'i') {
            // The letter is provisional: FixUpRights keeps it only if a capture is possible on
            // that file, so an i, beyond the board, is dropped there.
            m_enPassantFile = c - L'a';
            scan.Advance(); // the rank digit, not examined
        } else {
            return false;
        }
        // Steps over the last character of the field and the blank after it. From "e3 0 1" three
        // advances in all, from "- 0 1" two, both end at the 0.
        scan.Advance();
        scan.Advance();
    }

    scan.SkipSpace();
    if (!scan.AtEnd()) {
        m_reversiblePlies = static_cast<int32_t>(scan.ReadNumber());
        scan.SkipToSpace();
        scan.SkipSpace();
        if (!scan.AtEnd()) m_moveNumber = static_cast<int32_t>(scan.ReadNumber());
    }

    // Has to follow the side to move, which the en passant test needs, and to precede
    // UpdateDerived, which sizes the history by the ply count.
    FixUpRights();
    UpdateDerived();
    return true;
}

void CPosition::FixUpRights()
{
    // The mask can only remove rights, never add one the text did not give.
    m_castling &= GetPlausibleCastling();
    if (m_enPassantFile < 0 || m_enPassantFile >= kNoEnPassant || !(GetEnPassantFiles() & (1 << m_enPassantFile)))
        m_enPassantFile = kNoEnPassant;
    // Counters outside their meaningful range are repaired too: a negative
    // ply count or move number cannot arise in a game.
    // A move number is bounded far below the integer's end, so that making
    // moves never overflows it and taking them back restores it exactly.
    m_moveNumber = std::clamp<int32_t>(m_moveNumber, 1, kMaxMoveNumber);
    if (m_reversiblePlies < 0) m_reversiblePlies = 0;
}

int CPosition::GetPlausibleCastling() const
{
    int rights = kAllCastling;
    // A king off its home square costs both rights, a missing rook only the one on its side.
    if (m_board[kE1] != kKing) rights &= ~(kWhiteQueenSide | kWhiteKingSide);
    if (m_board[kA1] != kRook) rights &= ~kWhiteQueenSide;
    if (m_board[kH1] != kRook) rights &= ~kWhiteKingSide;
    if (m_board[kE8] != (kKing | kBlack)) rights &= ~(kBlackQueenSide | kBlackKingSide);
    if (m_board[kA8] != (kRook | kBlack)) rights &= ~kBlackQueenSide;
    if (m_board[kH8] != (kRook | kBlack)) rights &= ~kBlackKingSide;
    return rights;
}

int CPosition::GetEnPassantFiles() const
{
    // The pawn that may be taken stands on rank 4 (White's) or rank 5 (Black's).
    const int rank = m_sideToMove ? 3 : 4;
    const int victim = m_sideToMove ? kPawn : (kPawn | kBlack);
    const int capturer = m_sideToMove ? (kPawn | kBlack) : kPawn;
    // Bit f is set when the pawn on file f has an enemy pawn beside it: with Black to move, a
    // white pawn on e4 and a black one on d4 give 1 << 4 = 16. The edge tests below keep the
    // neighbour on the board.
    int files = 0;
    for (int f = 0; f < 8; ++f) {
        if (m_board[SquareOf(f, rank)] != victim) continue;
        if ((f > 0 && m_board[SquareOf(f - 1, rank)] == capturer) ||
            (f < 7 && m_board[SquareOf(f + 1, rank)] == capturer))
            files |= 1 << f;
    }
    return files;
}

bool CPosition::IsValidSetup() const
{
    int count[15] = {};
    for (int sq = 0; sq < 64; ++sq) {
        const int piece = m_board[sq];
        // Has to come before the count, whose array ends at code 14.
        if (piece > 14) return false;
        ++count[piece];
        if (KindOf(piece) == kPawn && (RankOf(sq) == 0 || RankOf(sq) == 7)) return false;
    }
    for (int colour = 0; colour < 2; ++colour) {
        const int base = colour * 8;
        if (count[base + kKing] != 1) return false;
        if (count[base + kPawn] > 8) return false;
        // A side has at most 15 men besides its king, since a promotion only replaces a pawn.
        if (count[base + kQueen] + count[base + kRook] + count[base + kBishop] + count[base + kKnight] +
                count[base + kPawn] >
            15)
            return false;
    }
    // The copy finds its king squares from the board, and the counts above ensure that both kings
    // exist. The side not to move must not stand in check, as its king could then be taken.
    CPosition copy(GetSetup());
    const int waiting = copy.m_sideToMove ^ 1;
    return !copy.IsSquareAttacked(copy.m_kingSquare[waiting], copy.m_sideToMove);
}

void CPosition::MirrorFiles(bool keepCastling)
{
    // Flipping the three file bits maps a1 (0) to h1 (56) and b3 (10) to g3 (50). Stopping at 32
    // swaps each pair once; going on would undo the mirroring.
    for (int sq = 0; sq < 32; ++sq)
        std::swap(m_board[sq], m_board[sq ^ 56]);
    if (m_enPassantFile >= 0 && m_enPassantFile < kNoEnPassant) m_enPassantFile = 7 - m_enPassantFile;
    // The pieces have already been swapped, so the rights are read from the mirrored board, not
    // carried over: a white king must have stood on d1 to be on e1 now.
    m_castling = keepCastling ? GetPlausibleCastling() : 0;
    UpdateDerived();
}

} // namespace talvorn
