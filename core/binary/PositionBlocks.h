#pragma once

namespace talvorn {

// Positions in the binary game forms: the 70-byte set-up block (64 piece
// codes, u32 side to move, en-passant file + 1, castling bits) and the
// 69-byte board block (side to move, 64 piece codes, u32 0). Integers are
// little-endian.

class CFile;
class CPosition;

constexpr int kSetupBlockSize = 70;
constexpr int kBoardBlockSize = 69;

void WriteSetupBlock(CFile& stream, const CPosition& position);
// Reads a set-up block: the counters become 0 and 1, the castling rights and
// en-passant file are fitted to the placement. Returns false, leaving the
// standard start position, when the block holds no valid position (bad piece
// codes, missing kings, pawns on the edge ranks, the side not to move in
// check ...); the caller treats its data as damaged.
bool ReadSetupBlock(CFile& stream, CPosition& position);
void WriteBoardBlock(CFile& stream, const CPosition& position);

} // namespace talvorn
