#pragma once
// The move tree in the binary game form: the start block, the root's
// annotations and the main line, each line a u32 node count and its nodes,
// each node two square bytes (promotion in bits 6-7), its annotation list
// block, a variation count byte and the variation lines. Integers are
// little-endian.
//
// Reading treats the data as untrusted: every move is checked against the
// rules in the position where it stands, variations nest at most
// kMaxVariationDepth deep and counts are bounded by the data left. Reading
// stops at the first bad item and reports the data as damaged; the whole
// nodes read before it stay, a node cut short does not.

#include "core/binary/GameMoveCoder.h"

namespace talvorn {

class CAnnotationList;
class CFile;
class CMoveLine;
class CMoveNode;
class CPosition;

constexpr int kMaxStoredVariations = 255;

// Node squares and promotion as stored.
void WriteNodeMove(CFile& stream, const ChessMove& move);
ChessMove ReadNodeMove(CFile& stream);

// Lines deeper than kMaxVariationDepth and variations beyond the 255th of a
// node are left out, so that what is written reads back.
void WriteMoveLine(CFile& stream, const CMoveLine& line);
// Reads a line whose first move is played in `start`. Returns false when the
// data is damaged.
bool ReadMoveLine(CFile& stream, CMoveLine& line, const CPosition& start, int depth = 0);

// Start block: 1 for the standard start position, or 0 and the set-up block,
// u16 0, u16 move number, u8 0.
void WriteStartBlock(CFile& stream, bool setUp, const CPosition& start);
// Returns false when the set-up block holds no valid position. `setUp` and
// `start` are set as read (the standard start position for the standard form).
bool ReadStartBlock(CFile& stream, bool& setUp, CPosition& start);

// The whole tree form: start block, the root's annotation list block, the
// main line.
void WriteMoveTree(CFile& stream, bool setUp, const CPosition& start, const CAnnotationList& root,
                   const CMoveLine& mainLine);
// Reads the tree form into empty containers, completes every node's move
// data and moves the start comment to the first move. Returns false when the
// data is damaged.
bool ReadMoveTree(CFile& stream, bool& setUp, CPosition& start, CAnnotationList& root, CMoveLine& mainLine);

} // namespace talvorn
