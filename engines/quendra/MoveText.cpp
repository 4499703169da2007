/*
 * Turns engine moves into coordinate text and reads coordinate or short algebraic text back
 * against the position in g_board. The parser works from the end of the text to its start, and
 * when the from square is not fully given it finds the piece by pawn steps or through the attack
 * map. It settles squares and promotion only, so its result still needs validation.
 */
#include "engines/quendra/MoveText.h"

#include <cstring>

#include "engines/quendra/Geometry.h"
#include "engines/quendra/MoveGeneration.h"

namespace quendra {

namespace {
// The next MoveToText call overwrites the text, so a caller that needs two moves at once must copy
// the first.
char g_moveText[16];

int KindOfLetter(char c)
{
    switch (c) {
    case 'P':
    case 'p': return kPawn;
    case 'N':
    case 'n': return kKnight;
    case 'B':
    case 'b': return kBishop;
    case 'R':
    case 'r': return kRook;
    case 'Q':
    case 'q': return kQueen;
    case 'K':
    case 'k': return kKing;
    default: return 0;
    }
}
} // namespace

const char* MoveToText(EngineMove move)
{
    // The check bit goes first so that it can neither disturb the kind nor make an empty move look
    // like a real one.
    move &= static_cast<EngineMove>(~kMoveGivesCheckBit);
    if (move == 0) {
        std::memcpy(g_moveText, "        ", 9);
        return g_moveText;
    }
    int n = 0;
    g_moveText[n++] = static_cast<char>('a' + FileOf(MoveFrom(move)));
    g_moveText[n++] = static_cast<char>('1' + RankOf(MoveFrom(move)));
    g_moveText[n++] = static_cast<char>('a' + FileOf(MoveTo(move)));
    g_moveText[n++] = static_cast<char>('1' + RankOf(MoveTo(move)));
    if (IsPromotionKind(MoveKindOf(move))) g_moveText[n++] = kPieceLetters[PromotionPieceKind(MoveKindOf(move))];
    g_moveText[n++] = ' ';
    g_moveText[n] = 0;
    return g_moveText;
}

int FindUniqueMover(int side, int hints, int kind, int fromHint, int to)
{
    const EngineBoard& b = g_board;
    const int king = b.pieceList[side][0];
    unsigned attackers = b.attackMap[side].entry[to].attackerSlots & b.slotMask[side];
    int found = 255;
    int count = 0;
    FOR_EACH_SLOT_DOWN(slot, attackers)
    {
        const int sq = b.pieceList[side][slot];
        if (b.pieceKind[sq] != kind) continue;
        if ((hints & kHintFile) && FileOf(sq) != FileOf(fromHint)) continue;
        if ((hints & kHintRank) && RankOf(sq) != RankOf(fromHint)) continue;
        if (kind != kKing) {
            // A piece on a line with its king may be pinned. Moving along that line is still
            // allowed, so the pin is tested only when the destination lies in another direction
            // from the king.
            const int line = DirectionBetween(sq, king);
            if (IsLine(line) && DirectionBetween(to, king) != line && IsPinnedToKing(Enemy(side), sq)) continue;
        }
        found = sq;
        ++count;
    }
    // No candidate and several candidates both give 255.
    return count == 1 ? found : 255;
}

EngineMove ParseMoveText(const char* text, int length)
{
    if (!text) return 0;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    // strchr also matches the terminating zero, so zero bytes at the end of a given length are
    // dropped too. A trailing blank is not, and makes the parse fail.
    while (length > 0 && std::strchr("+;#!?", text[length - 1]))
        --length;
    int end = length;
    int promotion = 0;
    if (end > 0) {
        switch (text[end - 1]) {
        case 'N':
        case 'n': promotion = kMovePromoteKnight; break;
        case 'B':
        case 'b': promotion = kMovePromoteBishop; break;
        case 'R':
        case 'r': promotion = kMovePromoteRook; break;
        case 'Q':
        case 'q': promotion = kMovePromoteQueen; break;
        default: break;
        }
        if (promotion) {
            --end;
            if (end > 0 && text[end - 1] == '=') --end;
        }
    }
    if (end < 2) return 0;
    const char rankChar = text[end - 1];
    const char fileChar = text[end - 2];
    if (rankChar < '1' || rankChar > '8' || fileChar < 'a' || fileChar > 'h') return 0;
    const int to = MakeSquare(fileChar - 'a', rankChar - '1');
    end -= 2;
    if (end > 0 && (text[end - 1] == 'x' || text[end - 1] == '-')) --end;
    int hints = 0;
    int fromFile = 0;
    int fromRank = 0;
    if (end > 0 && text[end - 1] >= '1' && text[end - 1] <= '8') {
        fromRank = text[end - 1] - '1';
        hints |= kHintRank;
        --end;
    }
    // A lower-case a to h here is read as a file before any piece letter: "bc4" is a pawn move
    // from the b-file, while "Bc4" leaves the B for KindOfLetter.
    if (end > 0 && text[end - 1] >= 'a' && text[end - 1] <= 'h') {
        fromFile = text[end - 1] - 'a';
        hints |= kHintFile;
        --end;
    }
    int kind = kPawn;
    bool letterGiven = false;
    if (end == 1) {
        kind = KindOfLetter(text[0]);
        if (!kind) return 0;
        letterGiven = true;
    }

    const EngineBoard& b = g_board;
    const int side = b.sideToMove;
    int from = 255;
    // A full from square such as in "Ng1f3" is taken as it stands, without a test of attacks or
    // pins; only a given letter must match the piece there.
    if (hints == (kHintFile | kHintRank)) {
        from = MakeSquare(fromFile, fromRank);
        if (letterGiven && b.pieceKind[from] != kind) return 0;
    } else if (kind == kPawn && b.pieceKind[to] == kEmpty && to != b.enPassantSquare) {
        const int forward = PawnForward(side);
        // The range test is needed because stepping back from a target near the edge can leave the
        // board.
        auto ownPawn = [&](int sq) {
            return sq >= 0 && sq < 64 && b.pieceKind[sq] == kPawn && b.pieceColour[sq] == side;
        };
        if (ownPawn(to - forward))
            from = to - forward;
        else if (ownPawn(to - 2 * forward) && b.pieceKind[to - forward] == kEmpty)
            from = to - 2 * forward;
        else
            return 0;
        if ((hints & kHintFile) && FileOf(from) != fromFile) return 0;
    } else {
        from = FindUniqueMover(side, hints, kind, MakeSquare(fromFile, fromRank), to);
        if (from == 255) return 0;
    }
    return MakeEngineMove(from, to, promotion);
}

int MoveNotationFlags(EngineMove move)
{
    const EngineBoard& b = g_board;
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int kind = b.pieceKind[from];
    if (kind == kPawn || kind == kEmpty) return kind;
    const int side = b.pieceColour[from];
    unsigned others = b.attackMap[side].entry[to].attackerSlots & b.slotMask[side] & ~b.slotBitOfSquare[from];
    bool any = false, sameFile = false, sameRank = false;
    FOR_EACH_SLOT_DOWN(slot, others)
    {
        const int sq = b.pieceList[side][slot];
        if (b.pieceKind[sq] != kind) continue;
        any = true;
        if (FileOf(sq) == FileOf(from)) sameFile = true;
        if (RankOf(sq) == RankOf(from)) sameRank = true;
    }
    if (!any) return kind;
    // The file is preferred when it settles the matter. Rooks on d1 and d5 going to d3 share the
    // file, so the rank is given. With queens on a1, a5 and e1 going to e5, the one on a1 shares
    // its file with one and its rank with another and needs both. Unlike FindUniqueMover, this
    // ignores pins.
    if (!sameFile) return kind | kHintFile;
    if (!sameRank) return kind | kHintRank;
    return kind | kHintFile | kHintRank;
}

} // namespace quendra
