/*
 * Builds the engine's whole board state from an outside description of a chess position. A
 * position text is cut into fields and turned into a byte list of pieces, which is applied to the
 * global board, checked against what the slot lists can hold, and then passed to the set-up
 * proper. That last step reads just the piece and colour of each square and derives everything
 * else in a fixed order: slots and piece hash, masks, attack maps, hanging pieces, castling and
 * en-passant state, then the first history records. An edit works directly on the shared board, so
 * the old position is saved first and set up again if the new one is refused.
 */
#include "engines/quendra/PositionSetUp.h"

#include <cstring>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/HashKeys.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/OpeningBook.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/Variant.h"

namespace quendra {

EngineBoard g_board;

namespace {
constexpr uint8_t StartKindOf(int sq)
{
    // The back rank is the same for both colours; StartColourOf tells them apart. Square 59, for
    // example, has rank 7 and file 3 and so yields a queen.
    constexpr uint8_t backRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
    int rank = RankOf(sq);
    if (rank == 0 || rank == 7) return backRank[FileOf(sq)];
    if (rank == 1 || rank == 6) return kPawn;
    return kEmpty;
}
constexpr uint8_t StartColourOf(int sq) { return RankOf(sq) <= 1 ? kWhite : RankOf(sq) >= 6 ? kBlack : kNoColour; }

// Square 0 has file 0 and rank 0, an even sum, and is the dark corner a1; every other square
// follows from that parity.
constexpr bool IsDarkSquare(int sq) { return ((FileOf(sq) + RankOf(sq)) & 1) == 0; }

// Slot of a piece of the kind on the square, -1 when the colour is full.
int AssignSlot(int colour, int kind, int square)
{
    // The list must have been filled with 255 beforehand, since that value is what marks a slot as
    // free.
    uint8_t* list = g_board.pieceList[colour];
    auto freeSlot = [&](int slot) { return list[slot] == 255; };
    int preferred[2] = {-1, -1};
    switch (kind) {
    // The king has slot 0 and no other. Code elsewhere relies on this when it masks off bit 0 to
    // leave the king out of a slot set.
    case kKing: preferred[0] = 0; break;
    case kQueen: preferred[0] = 1; break;
    case kRook:
        preferred[0] = 2;
        preferred[1] = 3;
        break;
    // Bishops are told apart by square colour: c1 is dark and gets slot 5, f1 is light and gets
    // slot 4. A second bishop on the same colour goes to the general search below.
    case kBishop: preferred[0] = IsDarkSquare(square) ? 5 : 4; break;
    case kKnight:
        preferred[0] = 6;
        preferred[1] = 7;
        break;
    default: break;
    }
    if (kind == kPawn) {
        // Pawns fill from the top, so eight pawns occupy slots 15 down to 8 and leave the home
        // slots of the pieces free.
        for (int slot = 15; slot >= 1; --slot)
            if (freeSlot(slot)) return slot;
        return -1;
    }
    for (int p : preferred)
        if (p >= 0 && freeSlot(p)) return p;
    // A second king gets no slot, which makes SetUpPosition fail instead of listing it as an
    // ordinary piece.
    if (kind == kKing) return -1;
    // A surplus piece, such as a third knight, tries the upper half first. The square scan may
    // still meet a rook or bishop whose home slot lies below 8, and taking that slot early would
    // displace it.
    for (int slot = 8; slot < 16; ++slot)
        if (freeSlot(slot)) return slot;
    for (int slot = 7; slot >= 1; --slot)
        if (freeSlot(slot)) return slot;
    return -1;
}

bool RightIsPossible(int colour, int rookSquare)
{
    // Checks the board alone; whether the right was granted is a matter for the caller's flags.
    // The king square is tested for 255 before its rank or file is used, because that value is no
    // square.
    const int backRank = colour == kWhite ? 0 : 7;
    const int king = g_board.pieceList[colour][0];
    if (king == 255 || RankOf(king) != backRank || RankOf(rookSquare) != backRank) return false;
    if (g_board.pieceKind[rookSquare] != kRook || g_board.pieceColour[rookSquare] != colour) return false;
    if (!g_board.customCastling) return FileOf(king) == 4 && (FileOf(rookSquare) == 0 || FileOf(rookSquare) == 7);
    // With custom castling the king may stand on files 1 to 6, which leaves at least one file on
    // either side of it for a rook.
    return FileOf(king) > 0 && FileOf(king) < 7;
}
} // namespace

// Besides supplying the start position, this table and the colour table below are the reference by
// which SetUpPosition decides whether a piece counts as moved.
const uint8_t kStartKinds[64] = {
#define K(sq) StartKindOf(sq)
    K(0),  K(1),  K(2),  K(3),  K(4),  K(5),  K(6),  K(7),  K(8),  K(9),  K(10), K(11), K(12),
    K(13), K(14), K(15), K(16), K(17), K(18), K(19), K(20), K(21), K(22), K(23), K(24), K(25),
    K(26), K(27), K(28), K(29), K(30), K(31), K(32), K(33), K(34), K(35), K(36), K(37), K(38),
    K(39), K(40), K(41), K(42), K(43), K(44), K(45), K(46), K(47), K(48), K(49), K(50), K(51),
    K(52), K(53), K(54), K(55), K(56), K(57), K(58), K(59), K(60), K(61), K(62), K(63)
#undef K
};
const uint8_t kStartColours[64] = {
#define C(sq) StartColourOf(sq)
    C(0),  C(1),  C(2),  C(3),  C(4),  C(5),  C(6),  C(7),  C(8),  C(9),  C(10), C(11), C(12),
    C(13), C(14), C(15), C(16), C(17), C(18), C(19), C(20), C(21), C(22), C(23), C(24), C(25),
    C(26), C(27), C(28), C(29), C(30), C(31), C(32), C(33), C(34), C(35), C(36), C(37), C(38),
    C(39), C(40), C(41), C(42), C(43), C(44), C(45), C(46), C(47), C(48), C(49), C(50), C(51),
    C(52), C(53), C(54), C(55), C(56), C(57), C(58), C(59), C(60), C(61), C(62), C(63)
#undef C
};

void RebuildPieceMasks()
{
    // Everything here is derived from pieceList and pieceKind, so both must be final before the
    // call. All masks and sums are cleared first because the loop only adds to them.
    EngineBoard& b = g_board;
    for (int c = 0; c < 2; ++c) {
        b.slotMask[c] = b.pawnSlots[c] = b.knightSlots[c] = b.bishopSlots[c] = b.rookSlots[c] = 0;
        b.queenSlots[c] = b.diagonalSliders[c] = b.orthogonalSliders[c] = b.allSliders[c] = 0;
        std::memset(b.pawnsOnRank[c], 0, sizeof b.pawnsOnRank[c]);
        std::memset(b.pawnFiles[c], 0, sizeof b.pawnFiles[c]);
        b.material[c] = 0;
        b.phaseWeight[c] = 0;
        for (int slot = 0; slot < 16; ++slot) {
            int sq = b.pieceList[c][slot];
            if (sq == 255) continue;
            uint16_t bit = static_cast<uint16_t>(1u << slot);
            int kind = b.pieceKind[sq];
            b.slotMask[c] |= bit;
            switch (kind) {
            case kPawn:
                b.pawnSlots[c] |= bit;
                b.pawnsOnRank[c][RankOf(sq)] |= bit;
                // Files are stored one place up, so index 0 receives no pawn. A white pawn on e4
                // (square 28, file 4, rank 3) sets bit 3 of pawnFiles[0][5], while its slot bit
                // goes into pawnsOnRank[0][3].
                b.pawnFiles[c][FileOf(sq) + 1] |= static_cast<uint8_t>(1u << RankOf(sq));
                break;
            case kKnight: b.knightSlots[c] |= bit; break;
            case kBishop: b.bishopSlots[c] |= bit; break;
            case kRook: b.rookSlots[c] |= bit; break;
            case kQueen: b.queenSlots[c] |= bit; break;
            default: break;
            }
            // The slider sets overlap: a queen is entered in the diagonal, the orthogonal and the
            // combined set.
            if (kind == kBishop || kind == kQueen) b.diagonalSliders[c] |= bit;
            if (kind == kRook || kind == kQueen) b.orthogonalSliders[c] |= bit;
            if (kind >= kBishop && kind <= kQueen) b.allSliders[c] |= bit;
            // The king is left out of the material sum but does take part in the phase weight.
            if (kind != kKing) b.material[c] += kPieceValue[kind];
            b.phaseWeight[c] += kPhaseWeight[kind];
        }
    }
}

// Expects the caller to have filled pieceKind and pieceColour, unless side is 2 or more, which
// loads the start position with White to move. Returns 1 when the position is ready, 0 when the
// side not to move is in check, and -1 when a king is missing or a piece finds no slot. It does
// not touch plyBase or nodeCount, so callers set those themselves.
int SetUpPosition(int side, uint32_t flags)
{
    EngineBoard& b = g_board;
    ResetBookEnd();
    std::memset(&b.gameRecord[0], 0, 2 * sizeof(GameHistoryEntry));
    b.gameRecord[1].move = 1;
    b.currentPly = &b.searchStack[0];
    std::memset(&b.searchStack[0], 0, sizeof(SearchPly));
    std::memset(b.listStart, 0, sizeof b.listStart);
    if (side >= 2) {
        std::memcpy(b.pieceKind, kStartKinds, 64);
        std::memcpy(b.pieceColour, kStartColours, 64);
        side = kWhite;
    }

    b.hashKey[0] = b.hashKey[1] = 0;
    // Zero stands for no en-passant square; a1 can never be one, so the value is free for this
    // use.
    b.enPassantSquare = 0;
    std::memset(b.pieceList, 255, sizeof b.pieceList);
    b.customCastling = flags > 65535;
    auto rookFile = [&](int shift, int fallback) {
        // Each rook file takes four flag bits: the top one says that a file is given and the lower
        // three hold it. The value 14 (8 + 6) gives file 6, while 0 gives the fallback.
        return (flags >> (shift + 3)) & 1 ? (flags >> shift) & 7 : fallback;
    };
    b.castlingRookSquare[kWhite][0] = static_cast<uint8_t>(rookFile(kWhiteKingRookFileShift, 7));
    b.castlingRookSquare[kWhite][1] = static_cast<uint8_t>(rookFile(kWhiteQueenRookFileShift, 0));
    b.castlingRookSquare[kBlack][0] = static_cast<uint8_t>(56 + rookFile(kBlackKingRookFileShift, 7));
    b.castlingRookSquare[kBlack][1] = static_cast<uint8_t>(56 + rookFile(kBlackQueenRookFileShift, 0));

    int result = 1;
    for (int sq = 0; sq < 64; ++sq) {
        b.enPriseLoss[sq] = 0;
        b.movedFlag[sq] = 0;
        b.slotBitOfSquare[sq] = 0;
        int kind = b.pieceKind[sq];
        if (kind == kEmpty) {
            b.pieceColour[sq] = kNoColour;
            continue;
        }
        int colour = b.pieceColour[sq];
        // A piece away from its start square counts as moved. For kings and castling rooks this is
        // provisional, as the castling loop further down overrides it.
        if (kind != kStartKinds[sq] || colour != kStartColours[sq]) b.movedFlag[sq] = 1;
        int slot = AssignSlot(colour, kind, sq);
        if (slot < 0) {
            result = -1;
            continue;
        }
        b.pieceList[colour][slot] = static_cast<uint8_t>(sq);
        b.slotBitOfSquare[sq] = 1u << slot;
        // The piece part of the hash grows with each placed piece, which is why both keys are
        // zeroed before this loop.
        XorPieceKeys(kind, colour, sq);
    }
    if (b.pieceList[kWhite][0] == 255 || b.pieceList[kBlack][0] == 255) result = -1;
    if (result < 0) {
        // Leave a consistent (empty) piece state; callers set up another position.
        for (int sq = 0; sq < 64; ++sq) {
            b.pieceKind[sq] = kEmpty;
            b.pieceColour[sq] = kNoColour;
            b.slotBitOfSquare[sq] = 0;
        }
        std::memset(b.pieceList, 255, sizeof b.pieceList);
    }
    // From here the order matters: the masks need the finished slot lists, and the hanging-piece
    // update needs current attack maps. An emptied board passes through these steps too, so that
    // its derived state matches it.
    RebuildPieceMasks();
    if constexpr (kVariant121) ResetSearchTables();

    RebuildAttackMaps();
    b.ownAttacks = &b.attackMap[side];
    b.enemyAttacks = &b.attackMap[Enemy(side)];
    b.hangingTotal[0] = b.hangingTotal[1] = 0;
    b.hangingSlots[0] = b.hangingSlots[1] = 0;
    // All sixteen slots of both colours are marked as changed, because nothing computed for the
    // previous position applies to this one.
    b.dirtySlots[0] = b.dirtySlots[1] = 0xFFFF;
    UpdateHangingPieces();
    b.savedHangingTotal[0] = b.hangingTotal[0];
    b.savedHangingTotal[1] = b.hangingTotal[1];
    b.lastMoveGain = 0;
    b.lastTarget = 255;
    ResetDevelopedMinors();
    if (result < 0) return -1;

    // The keys are copied afresh each time, since an earlier set-up may have replaced some of them
    // for custom rook squares.
    std::memcpy(b.squareKey, kHashKeys.square, sizeof b.squareKey);
    if (flags & kSetUpCustomRookKeys) {
        // A castling rook's square takes the key of the corner it stands in for: a white
        // queen-side rook starting on b1 uses the key of a1. The source is kHashKeys, not the copy
        // being changed, so the order of the four lines does not matter.
        b.squareKey[b.castlingRookSquare[kWhite][0]] = kHashKeys.square[7];
        b.squareKey[b.castlingRookSquare[kWhite][1]] = kHashKeys.square[0];
        b.squareKey[b.castlingRookSquare[kBlack][0]] = kHashKeys.square[63];
        b.squareKey[b.castlingRookSquare[kBlack][1]] = kHashKeys.square[56];
    }

    // Castling rights: an allowed right clears the moved flags of its rook and
    // king; a right that is not allowed (or not possible on this board) marks
    // the rook square as moved and leaves its key in the hash.
    const uint32_t rightBits[2][2] = {{kSetUpWhiteKingSide, kSetUpWhiteQueenSide},
                                      {kSetUpBlackKingSide, kSetUpBlackQueenSide}};
    for (int colour = 0; colour < 2; ++colour) {
        for (int wing = 0; wing < 2; ++wing) {
            int rook = b.castlingRookSquare[colour][wing];
            if ((flags & rightBits[colour][wing]) && RightIsPossible(colour, rook)) {
                b.movedFlag[rook] = 0;
                // A refused wing marks only its rook square, so one allowed wing is enough to keep
                // the king unmoved.
                b.movedFlag[b.pieceList[colour][0]] = 0;
            } else {
                b.movedFlag[rook] = 1;
                b.hashKey[0] ^= b.squareKey[rook];
            }
        }
    }

    if (flags & kSetUpEnPassantGiven) {
        const int ep = static_cast<int>(flags & kSetUpEnPassantMask) & 63;
        const int pawnSquare = ep - PawnForward(side);
        const int behind = ep + PawnForward(side);
        // The rank test comes first so that the look-ups one step ahead and behind stay on the
        // board. With White to move and e6 (44) given, e6 and e7 (52) must be empty and e5 (36)
        // must hold a black pawn.
        bool plausible = RelativeRank(side, ep) == 5 && b.pieceKind[ep] == kEmpty && b.pieceKind[behind] == kEmpty &&
            b.pieceKind[pawnSquare] == kPawn && b.pieceColour[pawnSquare] == Enemy(side);
        // The square is kept and hashed only if a pawn of the side to move attacks it (0xC00 is
        // the pawn field of the signature). Otherwise the same position with and without a useless
        // en-passant square would get different keys.
        if (plausible && (b.attackMap[side].entry[ep].attackSignature & 0xC00)) {
            b.enPassantSquare = ep;
            b.hashKey[0] ^= b.squareKey[ep];
        }
    }

    b.plyCount = 1;
    b.reversiblePlyStart = 1;
    b.fiftyMoveLimit = 99;
    b.sideToMove = side;
    // The hash is copied only now, after the castling and en-passant keys have gone in, so the
    // history and the search stack start from the complete key.
    b.gameRecord[1].hashKey[0] = b.hashKey[0];
    b.gameRecord[1].hashKey[1] = b.hashKey[1];
    b.searchStack[0].hashKey[0] = b.hashKey[0];
    b.searchStack[0].hashKey[1] = b.hashKey[1];
    // The side to move could capture the king, so the position is illegal. The board stays filled
    // in this case; EditPosition is what puts the old position back.
    if (KingInCheck(Enemy(side))) return 0;
    if (KingInCheck(side)) {
        b.gameRecord[1].flags |= kPlyInCheck;
        b.searchStack[0].flags |= kPlyInCheck;
    }
    return 1;
}

namespace {
struct SavedPosition {
    // Only the inputs of SetUpPosition and the ply base are kept. Slots, masks and hashes are
    // derived again on restoring, so a piece may come back in a different slot, and the game
    // record starts anew.
    uint8_t kinds[64];
    uint8_t colours[64];
    int side;
    int plyBase;
    uint32_t flags;
};

uint32_t g_lastSetUpFlags = 0x3600;
const char* g_refusal = "";

void SavePosition(SavedPosition& saved)
{
    std::memcpy(saved.kinds, g_board.pieceKind, 64);
    std::memcpy(saved.colours, g_board.pieceColour, 64);
    saved.side = g_board.sideToMove;
    saved.plyBase = g_board.plyBase;
    saved.flags = g_lastSetUpFlags;
}

// The castling and en-passant state of the current position as set-up flags.
uint32_t CurrentSetUpFlags()
{
    const EngineBoard& b = g_board;
    uint32_t flags = 0;
    const uint32_t rightBits[2][2] = {{kSetUpWhiteKingSide, kSetUpWhiteQueenSide},
                                      {kSetUpBlackKingSide, kSetUpBlackQueenSide}};
    for (int colour = 0; colour < 2; ++colour) {
        int king = b.pieceList[colour][0];
        for (int wing = 0; wing < 2; ++wing) {
            int rook = b.castlingRookSquare[colour][wing];
            // A right survives if neither king nor rook has moved and the rook still stands on its
            // square. The king's slot is tested for 255 before it indexes the flags.
            if (king != 255 && b.movedFlag[king] == 0 && b.pieceKind[rook] == kRook && b.pieceColour[rook] == colour &&
                b.movedFlag[rook] == 0)
                flags |= rightBits[colour][wing];
        }
    }
    if (b.customCastling) {
        flags |= kSetUpCustomRookKeys;
        // Writes the same four-bit form that SetUpPosition reads back: bit 3 for a given file,
        // then the file itself, so a rook on g1 becomes 8 + 6 = 14.
        flags |= (8u | FileOf(b.castlingRookSquare[kWhite][0])) << kWhiteKingRookFileShift;
        flags |= (8u | FileOf(b.castlingRookSquare[kWhite][1])) << kWhiteQueenRookFileShift;
        flags |= (8u | FileOf(b.castlingRookSquare[kBlack][0])) << kBlackKingRookFileShift;
        flags |= (8u | FileOf(b.castlingRookSquare[kBlack][1])) << kBlackQueenRookFileShift;
    }
    if (b.enPassantSquare) flags |= kSetUpEnPassantGiven | static_cast<uint32_t>(b.enPassantSquare);
    return flags;
}

void RestorePosition(const SavedPosition& saved)
{
    std::memcpy(g_board.pieceKind, saved.kinds, 64);
    std::memcpy(g_board.pieceColour, saved.colours, 64);
    g_board.plyBase = saved.plyBase;
    // The squares must be copied before this call, which reads them. The saved side is 0 or 1, so
    // the start position is not loaded over them.
    SetUpPosition(saved.side, saved.flags);
}

// Piece counts of one colour while an edit list is applied.
struct PieceCounts {
    int count[7];
    // Asked before a piece is added, so with a limit of three the fourth rook is refused. The
    // king's limit is out of reach on 64 squares; the exact king count is tested after the list
    // has been applied.
    bool Full(int kind) const
    {
        static constexpr int kLimit[7] = {0, 15, 3, 3, 3, 7, 255};
        return count[kind] >= kLimit[kind];
    }
};
} // namespace

// The list is one byte that clears the board if it is 1, then triples of square, kind and colour,
// and optionally 'c' with a move number and a side. Returns 1 if the position was set up;
// otherwise 0, with the former position rebuilt if the list was not empty.
int EditPosition(const uint8_t* editList, int length, uint32_t flags)
{
    EngineBoard& b = g_board;
    if (length < 1) return 0;
    SavedPosition saved;
    SavePosition(saved);
    // The flags of the last set-up may be out of date, since moves made since then can have cost
    // castling rights or changed the en-passant square. They are therefore read from the board,
    // before the edit alters it.
    saved.flags = CurrentSetUpFlags();

    PieceCounts counts[2] = {};
    int pos = 0;
    if (editList[pos++] == 1) {
        std::memset(b.pieceKind, kEmpty, 64);
        std::memset(b.pieceColour, kNoColour, 64);
    } else {
        // Without clearing, the edit adds to the present position, so the counts must start from
        // the pieces already there.
        for (int sq = 0; sq < 64; ++sq)
            if (b.pieceKind[sq] != kEmpty) ++counts[b.pieceColour[sq] & 1].count[b.pieceKind[sq]];
    }
    int side = b.sideToMove;
    int moveNumber = 1;
    // More pieces of a kind than the engine's counters hold: the whole edit
    // is refused, never a position without the pieces that came later.
    bool countsFull = false;
    bool ended = false;
    g_refusal = "";
    while (pos < length) {
        // The letter has the value 99, above the last square 63, so it cannot be mistaken for the
        // start of a triple.
        if (editList[pos] == 'c') {
            if (pos + 2 >= length) break;
            moveNumber = editList[pos + 1];
            side = editList[pos + 2] & 1;
            ended = true;
            break;
        }
        if (pos + 2 >= length) break;
        int sq = editList[pos], kind = editList[pos + 1], colour = editList[pos + 2];
        pos += 3;
        // The position in the list has already moved on, so an invalid triple is skipped whole and
        // the next one is still read from its first byte.
        if (sq > 63 || kind > kKing || (kind != kEmpty && colour > 1)) continue;
        // The replaced piece leaves the counts before its square is overwritten; afterwards its
        // kind and colour would be lost.
        if (b.pieceKind[sq] != kEmpty) --counts[b.pieceColour[sq] & 1].count[b.pieceKind[sq]];
        b.pieceKind[sq] = static_cast<uint8_t>(kind);
        b.pieceColour[sq] = static_cast<uint8_t>(kind == kEmpty ? kNoColour : colour);
        if (kind == kEmpty) continue;
        if (counts[colour].Full(kind)) {
            countsFull = true;
            break;
        }
        ++counts[colour].count[kind];
    }
    (void)ended;
    // Half-moves before this position: move 1 with White to move gives 0, and move 12 with Black
    // to move gives 23.
    b.plyBase = (moveNumber < 1 ? 1 : moveNumber) * 2 - 2 + side;

    bool accepted = !countsFull;
    if (countsFull) g_refusal = "more pieces of one kind than the engine can hold";
    for (int c = 0; c < 2 && accepted; ++c) {
        const int* n = counts[c].count;
        // Home slots count as taken even when their piece is absent. Eight pawns and three queens
        // with no other pieces but the king give 8 + 2 + 2 + 2 + 3 = 17 and are refused, since 15
        // slots remain beside the king's.
        auto atLeast = [](int v, int m) { return v > m ? v : m; };
        if (n[kKing] != 1) {
            accepted = false;
            g_refusal = "a side without exactly one king";
        } else if (n[kPawn] + atLeast(n[kKnight], 2) + atLeast(n[kBishop], 2) + atLeast(n[kRook], 2) +
                       atLeast(n[kQueen], 1) >
                   15) {
            accepted = false;
            g_refusal = "more pieces than the engine can hold";
        }
    }
    for (int sq = 0; sq < 64 && accepted; ++sq) {
        int rank = RankOf(sq);
        if (b.pieceKind[sq] == kPawn && (rank == 0 || rank == 7)) {
            accepted = false;
            g_refusal = "a pawn on the first or last rank";
        }
    }
    if (accepted) {
        int pieces[2] = {0, 0};
        int kings[2] = {0, 0};
        for (int sq = 0; sq < 64; ++sq) {
            if (b.pieceKind[sq] == kEmpty) continue;
            ++pieces[b.pieceColour[sq]];
            if (b.pieceKind[sq] == kKing) ++kings[b.pieceColour[sq]];
        }
        if (pieces[0] > 16 || pieces[1] > 16 || kings[0] != 1 || kings[1] != 1) {
            accepted = false;
            g_refusal = "more pieces than the engine can hold";
        }
    }
    if (accepted) {
        b.nodeCount = 0;
        int result = SetUpPosition(side, flags);
        if (result == 1) {
            g_lastSetUpFlags = flags;
            b.startedFromSetUp = true;
            return 1;
        }
        g_refusal = result == 0 ? "the side not to move is in check" : "the pieces do not fit the engine's board";
    }
    RestorePosition(saved);
    return 0;
}

namespace {
// Eight ranks, side to move, castling, en passant, half-move count and move number make thirteen.
constexpr int kMaxFields = 13;
constexpr int kMaxFieldLength = 31;

bool IsFieldCharacter(char c)
{
    // The slash is not included, so it separates ranks just as a space separates the other fields.
    // The dash is, so that an empty castling or en-passant entry still counts as a field.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

int PieceOfLetter(char c, int& colour)
{
    // Entries 1 to 6 are the white pieces and 7 to 12 the black ones in the same order, so entry 9
    // is black kind 3. For an unknown letter the colour is left as it was.
    for (int i = 1; i <= 12; ++i) {
        if (kPieceLetters[i] == c) {
            colour = i > 6 ? kBlack : kWhite;
            return i > 6 ? i - 6 : i;
        }
    }
    return 0;
}
} // namespace

int ParsePositionText(const char* text)
{
    if (!text) return 0;
    // Work on a copy: comments are removed from it, never from the caller's text.
    char copy[512];
    size_t n = 0;
    bool inComment = false;
    // One byte is kept for the terminator, so at most 511 characters outside comments are read. A
    // comment that is not closed swallows the rest of the text.
    for (const char* p = text; *p && n + 1 < sizeof copy; ++p) {
        if (inComment) {
            if (*p == '}') inComment = false;
            continue;
        }
        if (*p == '{') {
            inComment = true;
            continue;
        }
        copy[n++] = *p;
    }
    copy[n] = 0;

    char fields[kMaxFields][kMaxFieldLength + 1] = {};
    int fieldCount = 0;
    for (const char* p = copy; *p && fieldCount < kMaxFields;) {
        if (!IsFieldCharacter(*p)) {
            ++p;
            continue;
        }
        int len = 0;
        while (IsFieldCharacter(*p)) {
            // Characters beyond the limit are dropped but still consumed, so an overlong field
            // cannot spill into the next one.
            if (len < kMaxFieldLength) fields[fieldCount][len++] = *p;
            ++p;
        }
        fields[fieldCount][len] = 0;
        ++fieldCount;
    }
    // The two move counters may be missing; the first eleven fields may not.
    if (fieldCount < 11) return 0;

    uint8_t kinds[64] = {};
    uint8_t colours[64];
    std::memset(colours, kNoColour, sizeof colours);
    int kingSquare[2] = {-1, -1};
    for (int f = 0; f < 8; ++f) {
        // The text starts with the eighth rank. A rank that describes fewer than eight files is
        // accepted and its remaining squares stay empty, while one that runs past the eighth file
        // rejects the text.
        int rank = 7 - f;
        int file = 0;
        for (const char* p = fields[f]; *p; ++p) {
            if (*p >= '0' && *p <= '9') {
                file += *p - '0';
                if (file > 8) return 0;
                continue;
            }
            int colour = kNoColour;
            int kind = PieceOfLetter(*p, colour);
            if (kind == 0 || file >= 8) return 0;
            int sq = MakeSquare(file++, rank);
            kinds[sq] = static_cast<uint8_t>(kind);
            colours[sq] = static_cast<uint8_t>(colour);
            if (kind == kKing) kingSquare[colour] = sq;
        }
    }
    const int side = std::strcmp(fields[8], "w") == 0 ? kWhite : kBlack;

    uint32_t flags = 0;
    if (std::strcmp(fields[9], "-") != 0) {
        for (const char* p = fields[9]; *p; ++p) {
            char c = *p;
            if (c == 'K')
                flags |= kSetUpWhiteKingSide;
            else if (c == 'Q')
                flags |= kSetUpWhiteQueenSide;
            else if (c == 'k')
                flags |= kSetUpBlackKingSide;
            else if (c == 'q')
                flags |= kSetUpBlackQueenSide;
            else if ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h')) {
                int colour = c <= 'H' ? kWhite : kBlack;
                int file = c <= 'H' ? c - 'A' : c - 'a';
                int kingFile = kingSquare[colour] >= 0 ? FileOf(kingSquare[colour]) : 4;
                // A file letter names the rook, and its wing follows from the king's file, so the
                // ranks must be parsed first. With the white king on e1, 'B' is file 1, left of 4:
                // the queen side, stored as 8 + 1 = 9.
                bool queenSide = file < kingFile;
                int shift = colour == kWhite ? (queenSide ? kWhiteQueenRookFileShift : kWhiteKingRookFileShift)
                                             : (queenSide ? kBlackQueenRookFileShift : kBlackKingRookFileShift);
                flags |= (8u | static_cast<uint32_t>(file)) << shift;
                flags |= kSetUpCustomRookKeys;
                flags |= colour == kWhite ? (queenSide ? kSetUpWhiteQueenSide : kSetUpWhiteKingSide)
                                          : (queenSide ? kSetUpBlackQueenSide : kSetUpBlackKingSide);
            }
        }
    }

    int moveNumber = 1;
    // A lambda lets a return skip the remaining optional fields. A malformed en-passant entry thus
    // also leaves the move number at 1, but does not reject the text.
    [&] {
        const char* ep = fields[10];
        if (ep[0] && std::strcmp(ep, "-") != 0) {
            if (ep[0] < 'a' || ep[0] > 'h' || ep[1] != (side == kWhite ? '6' : '3')) return;
            flags |= kSetUpEnPassantGiven | static_cast<uint32_t>(MakeSquare(ep[0] - 'a', ep[1] - '1'));
        }
        if (fieldCount < 12 || fields[11][0] < '0' || fields[11][0] > '9') return;
        if (fieldCount < 13) return;
        long number = 0;
        for (const char* p = fields[12]; *p >= '0' && *p <= '9' && number < 1000; ++p)
            number = number * 10 + (*p - '0');
        // The edit list holds the number in one byte, hence the cap: move 300 is passed on as 255.
        moveNumber = number < 1 ? 1 : number > 255 ? 255 : static_cast<int>(number);
    }();

    if (kingSquare[kWhite] < 0 || kingSquare[kBlack] < 0) return 1;

    // Room for the clearing byte, a triple for each of the 64 squares and the three closing bytes.
    uint8_t list[1 + 64 * 3 + 3];
    int len = 0;
    list[len++] = 1;
    for (int f = 0; f < 8; ++f) {
        for (int file = 0; file < 8; ++file) {
            int sq = MakeSquare(file, 7 - f);
            if (kinds[sq] == kEmpty) continue;
            list[len++] = static_cast<uint8_t>(sq);
            list[len++] = kinds[sq];
            list[len++] = colours[sq];
        }
    }
    list[len++] = 'c';
    list[len++] = static_cast<uint8_t>(moveNumber);
    list[len++] = static_cast<uint8_t>(side);
    return EditPosition(list, len, flags);
}

// The text is a string literal, so the pointer stays valid; a later edit points the reason
// elsewhere but does not change the characters.
const char* SetUpRefusalReason() { return g_refusal; }

void NewGameRecord()
{
    g_board.startedFromSetUp = false;
    g_board.plyBase = 0;
    g_board.nodeCount = 0;
    // Side 2 asks for the start position, so the present contents of the board do not matter.
    SetUpPosition(2, kSetUpAllCastling);
    g_lastSetUpFlags = kSetUpAllCastling;
}

} // namespace quendra
