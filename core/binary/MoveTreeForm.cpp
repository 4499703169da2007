/*
 * Stores a move tree by recursion. A line is a 32-bit count and its nodes; a node is two square
 * bytes, its annotations, a variation count and then the variation lines themselves. The reader
 * plays the moves along as it goes, since each must be legal before it is kept and each variation
 * needs the position it branches from. Damage ends the reading at every level, and what was read
 * before it remains.
 */
#include "core/binary/MoveTreeForm.h"

#include "core/binary/MoveDataReplay.h"
#include "core/binary/PositionBlocks.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"
#include "core/util/BinaryStream.h"

#include <algorithm>

namespace talvorn {

namespace {

// Bit 6 of the from byte, free because a square takes only bits 0 to 5.
constexpr unsigned char kPromotionFlag = 0x40;
// The least bytes a stored node takes: two squares, an empty annotation
// list (two bytes) and the variation count.
constexpr uint64_t kMinNodeSize = 5;

void WriteLine(CFile& stream, const CMoveLine& line, int depth)
{
    WriteRaw32(stream, static_cast<uint32_t>(line.GetSize()));
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line.GetAt(i);
        WriteNodeMove(stream, node.GetMove());
        node.m_annotations.Write(stream);
        // At the depth limit a count of 0 is stored, since ReadMoveLine rejects variations there
        // and the whole stream would count as damaged.
        const int variations =
            depth < kMaxVariationDepth ? std::min(node.GetVariationCount(), kMaxStoredVariations) : 0;
        WriteU8(stream, static_cast<unsigned>(variations));
        for (int v = 0; v < variations; ++v)
            WriteLine(stream, *node.GetVariation(v), depth + 1);
    }
}

} // namespace

void WriteNodeMove(CFile& stream, const ChessMove& move)
{
    unsigned from = static_cast<unsigned>(move.from) & 63;
    unsigned to = static_cast<unsigned>(move.to) & 63;
    const int kind = move.promotion & 7;
    if (move.promotion != 0 && kind >= kQueen && kind <= kRook) {
        from |= kPromotionFlag;
        // The piece goes into the top two bits as its distance from the queen: square 60 with
        // kQueen + 1 is stored as 60 + 64 = 124, and the reader gets back 124 & 63 = 60 and 124 >>
        // 6 = 1.
        to = (to + static_cast<unsigned>(kind - kQueen) * 64) & 0xFF;
    }
    WriteU8(stream, from);
    WriteU8(stream, to);
}

ChessMove ReadNodeMove(CFile& stream)
{
    const unsigned first = ReadU8(stream);
    const unsigned second = ReadU8(stream);
    const int from = static_cast<int>(first & 63);
    const int to = static_cast<int>(second & 63);
    int promotion = 0;
    if ((first >> 6) == 1) {
        const int piece = static_cast<int>(second >> 6) + kQueen;
        // The flag counts only where a pawn could promote: at most one file sideways, from rank
        // index 6 to 7 or from 1 to 0. Elsewhere the move is read as a plain one. The colour is
        // not stored but follows from the direction.
        if (std::abs(FileOf(from) - FileOf(to)) <= 1) {
            if (RankOf(from) == 6 && RankOf(to) == 7)
                promotion = piece;
            else if (RankOf(from) == 1 && RankOf(to) == 0)
                promotion = piece | kBlack;
        }
    }
    return ChessMove(from, to, promotion);
}

void WriteMoveLine(CFile& stream, const CMoveLine& line) { WriteLine(stream, line, 0); }

bool ReadMoveLine(CFile& stream, CMoveLine& line, const CPosition& start, int depth)
{
    line.RemoveAll();
    if (GetBytesLeft(stream) < 4) return false;
    const uint64_t count = ReadRaw32(stream);
    // Stops an impossible count before the loop: with 50 bytes left, no more than 50 / 5 = 10
    // nodes can follow. Dividing the bytes avoids a product that might overflow.
    if (count > GetBytesLeft(stream) / kMinNodeSize) return false;
    CPosition position(start);
    for (uint64_t i = 0; i < count; ++i) {
        // A node cut short would read its missing bytes as zeros: a wrong
        // square, or its variations lost without notice.
        if (GetBytesLeft(stream) < kMinNodeSize) return false;
        const ChessMove move = ReadNodeMove(stream);
        if (!position.IsLegalMove(move)) return false;
        CMoveNode node(move);
        if (!node.m_annotations.Read(stream) || GetBytesLeft(stream) < 1) return false;
        // Appended before its variations are read, so if one of them is damaged, this node and the
        // part already read stay in the tree.
        const int index = line.AppendNode(std::move(node));
        const unsigned variations = ReadU8(stream);
        if (variations > 0 && depth >= kMaxVariationDepth) return false;
        for (unsigned v = 0; v < variations; ++v) {
            CMoveLine* variation = line.GetAt(index).AddVariation(&line, index);
            // The position is still the one before this node's move, where its variations begin;
            // the move is made only after the loop.
            if (!ReadMoveLine(stream, *variation, position, depth + 1)) return false;
        }
        CMoveUndo undo;
        position.MakeMove(move, undo);
    }
    return true;
}

void WriteStartBlock(CFile& stream, bool setUp, const CPosition& start)
{
    if (!setUp) {
        WriteU8(stream, 1);
        return;
    }
    WriteU8(stream, 0);
    WriteSetupBlock(stream, start);
    WriteRawU16(stream, 0);
    // The field has 16 bits, so 70000 is stored as 65535, and numbers below 1 as 1.
    WriteRawU16(stream, static_cast<uint16_t>(std::clamp(start.GetMoveNumber(), 1, 0xFFFF)));
    WriteU8(stream, 0);
}

bool ReadStartBlock(CFile& stream, bool& setUp, CPosition& start)
{
    // The flag is inverted: 0 announces a set-up position, while another value means the normal
    // start and nothing more in the block.
    setUp = ReadU8(stream) == 0;
    if (!setUp) {
        start.SetStartPosition();
        return true;
    }
    const bool valid = ReadSetupBlock(stream, start);
    // The remaining fields are read even when the set-up is invalid, but the move number is
    // applied only to a valid one.
    ReadRawU16(stream);
    const int moveNumber = ReadRawU16(stream);
    ReadU8(stream);
    if (valid) {
        PositionSetup setup = start.GetSetup();
        setup.moveNumber = moveNumber == 0 ? 1 : moveNumber;
        start.SetFromSetup(setup);
    }
    return valid;
}

void WriteMoveTree(CFile& stream, bool setUp, const CPosition& start, const CAnnotationList& root,
                   const CMoveLine& mainLine)
{
    WriteStartBlock(stream, setUp, start);
    root.Write(stream);
    WriteMoveLine(stream, mainLine);
}

bool ReadMoveTree(CFile& stream, bool& setUp, CPosition& start, CAnnotationList& root, CMoveLine& mainLine)
{
    // Cleared first, so a bad start block leaves an empty tree and not the old moves.
    mainLine.RemoveAll();
    root.DeleteAll();
    if (!ReadStartBlock(stream, setUp, start)) return false;
    bool sound = root.Read(stream);
    if (sound) sound = ReadMoveLine(stream, mainLine, start);
    // Done after damage as well, because the moves that were kept still need their data.
    ReplayMoveData(start, mainLine);
    // Has to wait for the moves, as it works on the first move's annotations; without moves the
    // root's list stays as read.
    if (!mainLine.IsEmpty()) mainLine.GetAt(0).m_annotations.AdoptTextAfterAsTextBefore(root);
    return sound;
}

} // namespace talvorn
