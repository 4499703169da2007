// Making and taking back moves with incremental upkeep of the derived tables
// and keys.

#include "core/chess/HashKeys.h"
#include "core/chess/Position.h"

namespace talvorn {

namespace {

// Squares count rank by rank within a file, so a step of 1 is a rank and a step of 8 a file: a1 is
// 0, e1 is 32, h8 is 63.
constexpr int kA1 = SquareOf(0, 0), kE1 = SquareOf(4, 0), kH1 = SquareOf(7, 0);
constexpr int kA8 = SquareOf(0, 7), kE8 = SquareOf(4, 7), kH8 = SquareOf(7, 7);

// The castling rights that survive a move leaving a square (from) or arriving on it (to). MakeMove
// ANDs both into m_castling, so no test of the piece is needed.
struct CastlingMasks {
    uint8_t from[64];
    uint8_t to[64];
};

constexpr CastlingMasks BuildCastlingMasks()
{
    CastlingMasks m{};
    for (int sq = 0; sq < 64; ++sq)
        m.from[sq] = m.to[sq] = kAllCastling;
    // A king square needs an entry in the from table only: leaving e1 drops both White rights at
    // once.
    m.from[kE1] &= ~(kWhiteKingSide | kWhiteQueenSide);
    m.from[kE8] &= ~(kBlackKingSide | kBlackQueenSide);
    // A corner counts in both tables, because a right ends when the rook leaves its corner and
    // also when it is captured there.
    for (auto* table : {m.from, m.to}) {
        table[kH1] &= ~kWhiteKingSide;
        table[kA1] &= ~kWhiteQueenSide;
        table[kH8] &= ~kBlackKingSide;
        table[kA8] &= ~kBlackQueenSide;
    }
    return m;
}

constexpr CastlingMasks kCastlingMasks = BuildCastlingMasks();

// Slots of m_bishopColours: 0 White on light squares, 1 White on dark, 2 Black on light, 3 Black
// on dark.
inline int BishopIndex(int piece, int square) { return (ColourOf(piece) ? 2 : 0) + (IsLightSquare(square) ? 0 : 1); }

// The rook move that goes with a castling king move, or false.
inline bool CastlingRookMove(int from, int to, int& rookFrom, int& rookTo)
{
    // Only the squares are compared, so callers must already know that the mover is a king. On
    // false, rookFrom and rookTo stay unset.
    if (from == kE1 && to == SquareOf(6, 0)) {
        rookFrom = kH1;
        rookTo = SquareOf(5, 0);
        return true;
    }
    if (from == kE1 && to == SquareOf(2, 0)) {
        rookFrom = kA1;
        rookTo = SquareOf(3, 0);
        return true;
    }
    if (from == kE8 && to == SquareOf(6, 7)) {
        rookFrom = kH8;
        rookTo = SquareOf(5, 7);
        return true;
    }
    if (from == kE8 && to == SquareOf(2, 7)) {
        rookFrom = kA8;
        rookTo = SquareOf(3, 7);
        return true;
    }
    return false;
}

} // namespace

// Updates just the board and the two placement keys. Piece counts, pawn files and king squares are
// left to the caller, and so is the key of a man standing on `to`, which is overwritten here.
void CPosition::MovePiece(int from, int to, int piece)
{
    m_board[to] = static_cast<uint8_t>(piece);
    m_board[from] = kEmpty;
    const auto& keys = hash_keys::Keys();
    m_hashKey ^= keys.piece32[from][piece] ^ keys.piece32[to][piece];
    m_placementKey64 ^= keys.piece64[from][piece] ^ keys.piece64[to][piece];
}

// Plays a move without testing legality and saves in `undo` what UnmakeMove cannot work out again.
// The same move and undo must go back to UnmakeMove, last move first.
void CPosition::MakeMove(const ChessMove& move, CMoveUndo& undo)
{
    const int from = move.from & 63, to = move.to & 63;
    const int mover = m_board[from];
    const int captured = m_board[to];
    undo.captured = static_cast<uint8_t>(captured);
    undo.mover = static_cast<uint8_t>(mover);
    undo.castling = m_castling;
    undo.enPassantFile = m_enPassantFile;
    undo.reversiblePlies = m_reversiblePlies;
    undo.hashKey = m_hashKey;
    undo.stateKey = m_placementKey64;

    // The histories receive the position being left, so this must come before the side, the rights
    // and the board change. They are rings: the top wraps to 0 at kHistorySize.
    m_hashHistory[m_historyTop] = m_hashKey;
    m_stateHistory[m_historyTop] = GetStateKey();
    if (++m_historyTop == kHistorySize) m_historyTop = 0;
    m_sideToMove ^= 1;
    if (m_reversiblePlies < INT32_MAX) ++m_reversiblePlies;
    if (m_sideToMove == 0 && m_moveNumber < INT32_MAX) ++m_moveNumber;
    m_enPassantFile = kNoEnPassant;

    // A null move only passes the turn: it clears the en-passant file and advances the counters,
    // while board, castling rights and placement keys stay as they are.
    if (move.IsNull()) return;

    m_castling &= kCastlingMasks.from[from] & kCastlingMasks.to[to];

    const auto& keys = hash_keys::Keys();
    const int colour = mover & kBlack;
    const int kind = KindOf(mover);

    if (KindOf(captured) == kBishop) --m_bishopColours[BishopIndex(captured, to)];
    MovePiece(from, to, mover);

    int capturedPiece = captured;
    int capturedSquare = to;
    // A pawn that changes file onto an empty square takes en passant, and its victim stands beside
    // the starting square. For e5 to d6 that is file d on rank index 4, which is d5.
    if (kind == kPawn && captured == kEmpty && FileOf(from) != FileOf(to)) {
        capturedSquare = SquareOf(FileOf(to), RankOf(from));
        capturedPiece = m_board[capturedSquare];
        m_board[capturedSquare] = kEmpty;
    }
    if (capturedPiece != kEmpty) {
        m_reversiblePlies = 0;
        --m_pieceCount[capturedPiece];
        m_hashKey ^= keys.piece32[capturedSquare][capturedPiece];
        m_placementKey64 ^= keys.piece64[capturedSquare][capturedPiece];
        // m_pawnFiles has one byte per colour and file, with bit n set for a pawn on rank index n;
        // Black's files start at 8.
        if (KindOf(capturedPiece) == kPawn)
            m_pawnFiles[ColourOf(capturedPiece) * 8 + FileOf(capturedSquare)] &=
                static_cast<uint8_t>(~(1u << RankOf(capturedSquare)));
    }

    if (kind == kPawn) {
        m_reversiblePlies = 0;
        uint8_t* files = m_pawnFiles + (colour ? 8 : 0);
        files[FileOf(from)] &= static_cast<uint8_t>(~(1u << RankOf(from)));
        const int promotionKind = move.promotion & 7;
        // The mask strips the colour bit that generated promotions carry. A pawn reaching the last
        // rank with a kind outside kQueen to kRook stays a pawn and goes through the other branch.
        if ((RankOf(to) == 0 || RankOf(to) == 7) && promotionKind >= kQueen && promotionKind <= kRook) {
            const int promoted = promotionKind | colour;
            m_board[to] = static_cast<uint8_t>(promoted);
            --m_pieceCount[mover];
            ++m_pieceCount[promoted];
            if (promotionKind == kBishop) ++m_bishopColours[BishopIndex(promoted, to)];
            // MovePiece has already put the pawn's key on `to`, so it is taken out again as the
            // promoted piece's key goes in.
            m_hashKey ^= keys.piece32[to][mover] ^ keys.piece32[to][promoted];
            m_placementKey64 ^= keys.piece64[to][mover] ^ keys.piece64[to][promoted];
        } else {
            files[FileOf(to)] |= static_cast<uint8_t>(1u << RankOf(to));
            if (RankOf(to) - RankOf(from) == 2 || RankOf(from) - RankOf(to) == 2) {
                const int enemyPawn = (colour ^ kBlack) | kPawn;
                const int file = FileOf(to);
                // The file is recorded only when an enemy pawn stands beside the target. After e2
                // to e4 the target is 35, so 27 (d4) and 43 (f4) are looked at.
                if ((file > 0 && m_board[to - 8] == enemyPawn) || (file < 7 && m_board[to + 8] == enemyPawn))
                    m_enPassantFile = file;
            }
        }
    } else if (kind == kKing) {
        m_kingSquare[colour ? 1 : 0] = to;
        int rookFrom, rookTo;
        if (CastlingRookMove(from, to, rookFrom, rookTo)) {
            // Generated castling moves always find the rook in its corner and
            // the path empty; anything else moves the king alone.
            if (m_board[rookFrom] == (colour | kRook) && m_board[rookTo] == kEmpty)
                MovePiece(rookFrom, rookTo, colour | kRook);
            m_reversiblePlies = 0;
        }
    }
}

// Rights, counters and keys come straight from `undo`, which is why the board is written directly
// here: MovePiece would change the restored keys. The counts, pawn files and king square are
// reversed by hand.
void CPosition::UnmakeMove(const ChessMove& move, const CMoveUndo& undo)
{
    // Read before the side flips: MakeMove raised the move number only when its move gave White
    // the turn.
    const bool whiteWasToMove = m_sideToMove == 0;
    m_castling = undo.castling;
    m_enPassantFile = undo.enPassantFile;
    m_reversiblePlies = undo.reversiblePlies;
    m_hashKey = undo.hashKey;
    m_placementKey64 = undo.stateKey;
    m_historyTop = (m_historyTop == 0 ? kHistorySize : m_historyTop) - 1;
    m_sideToMove ^= 1;
    if (whiteWasToMove && m_moveNumber > INT32_MIN) --m_moveNumber;
    if (move.IsNull()) return;

    const int from = move.from & 63, to = move.to & 63;
    const int mover = undo.mover;
    const int captured = undo.captured;
    const int colour = mover & kBlack;
    const int kind = KindOf(mover);
    // What stands on the target now, read before it is overwritten; if it differs from the mover,
    // the pawn was promoted.
    const int standing = m_board[to];

    m_board[from] = static_cast<uint8_t>(mover);
    m_board[to] = static_cast<uint8_t>(captured);
    if (captured != kEmpty) {
        ++m_pieceCount[captured];
        if (KindOf(captured) == kBishop) ++m_bishopColours[BishopIndex(captured, to)];
        if (KindOf(captured) == kPawn)
            m_pawnFiles[ColourOf(captured) * 8 + FileOf(to)] |= static_cast<uint8_t>(1u << RankOf(to));
    }

    if (kind == kPawn) {
        uint8_t* files = m_pawnFiles + (colour ? 8 : 0);
        files[FileOf(from)] |= static_cast<uint8_t>(1u << RankOf(from));
        if (standing != mover) {
            // Promotion: the promoted piece leaves, the pawn returns.
            --m_pieceCount[standing];
            ++m_pieceCount[mover];
            if (KindOf(standing) == kBishop) --m_bishopColours[BishopIndex(standing, to)];
        } else {
            files[FileOf(to)] &= static_cast<uint8_t>(~(1u << RankOf(to)));
        }
        // undo.captured holds just what stood on `to`, so an en-passant capture is recognised by
        // the same file change as in MakeMove.
        if (captured == kEmpty && FileOf(from) != FileOf(to)) {
            const int square = SquareOf(FileOf(to), RankOf(from));
            const int enemyPawn = (colour ^ kBlack) | kPawn;
            m_board[square] = static_cast<uint8_t>(enemyPawn);
            ++m_pieceCount[enemyPawn];
            m_pawnFiles[ColourOf(enemyPawn) * 8 + FileOf(square)] |= static_cast<uint8_t>(1u << RankOf(square));
        }
    } else if (kind == kKing) {
        m_kingSquare[colour ? 1 : 0] = from;
        int rookFrom, rookTo;
        if (CastlingRookMove(from, to, rookFrom, rookTo) && m_board[rookTo] == (colour | kRook) &&
            m_board[rookFrom] == kEmpty) {
            m_board[rookFrom] = static_cast<uint8_t>(colour | kRook);
            m_board[rookTo] = kEmpty;
        }
    }
}

} // namespace talvorn
