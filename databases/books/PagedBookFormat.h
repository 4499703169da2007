#pragma once
// What the reader and the writer of the tree-format book share: the field
// kinds of an entry, the page hash of a position key, the slot search order,
// the move byte permutation, and the normalisation that stores every position
// once, with White to move and its king on a canonical side.
//
// A book is three files of one base name: "vtg" holds the entries in pages
// of a fixed size, "vto" maps hash slots to page numbers and "vtb" bounds the
// slot range and marks the overflowed slots. All integers are big-endian.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace talvorn {

// Field kinds of a page entry.
enum PagedBookFieldKind : uint16_t {
    kPagedFieldKey = 1,        // the position key; its header byte is the length byte
    kPagedFieldMoves = 3,      // length byte, then 2-byte move records
    kPagedFieldStatistics = 5, // fixed size, kPagedStatisticsSize bytes
    kPagedFieldMarks = 6,      // fixed size: mark byte 0, mark byte 1
};
// Descriptor size of a field that starts with its own length byte.
inline constexpr uint16_t kPagedVariableField = 0x7FFF;
inline constexpr size_t kPagedStatisticsSize = 30;
inline constexpr size_t kPagedMarksSize = 2;
// A moves field counts itself in one byte: at most 127 records.
inline constexpr size_t kPagedMaxMoves = 127;

// Header layout of the "vtg" file.
inline constexpr size_t kPagedDescriptorCountOffset = 1026;
inline constexpr size_t kPagedDescriptorsOffset = 1028;
inline constexpr size_t kPagedTrailerOffset = 2048;
// Page header: entry count and end offset, then the entries.
inline constexpr size_t kPagedPageHeaderSize = 4;

// Mark byte 0 bits that enter the weighting of a move leading to the position.
inline constexpr uint8_t kPagedMarkWeak = 0x40;
inline constexpr uint8_t kPagedMarkStrong = 0x80;

// Hash of a position key (all bytes, header byte included) that picks its slot.
uint32_t PagedBookPageHash(const uint8_t* key, size_t length);

// The slot of a hash at a search level (levels 0, 1, 2 ...): level k holds the
// 2^k slots from 2^k - 1 to 2^(k+1) - 2.
inline uint32_t PagedBookSlot(uint32_t hash, int level)
{
    const uint32_t mask = (uint32_t{1} << level) - 1;
    return (hash & mask) + mask;
}
// Levels above this one are never searched (the mask would pass 0x7FFFFFFF).
inline constexpr int kPagedMaxLevel = 31;

// A stored move byte to the piece-indexed move byte, and back.
extern const std::array<uint8_t, 256> kPagedMovePermutation;
extern const std::array<uint8_t, 256> kPagedMoveInverse;
// The permutation as its generator makes it; the tables above are its output,
// kept as constants so that the format never depends on this code.
std::array<uint8_t, 256> GeneratePagedMovePermutation();

// Transform flags of the normalisation, in the order they are applied.
enum PagedBookTransform : int {
    kPagedColoursSwapped = 1, // Black was to move: ranks mirrored, colours swapped
    kPagedFilesMirrored = 2,  // no castling, White king on files a to d
    kPagedRanksMirrored = 4,  // pawnless, White king on ranks 5 to 8
    kPagedDiagonal = 8,       // pawnless, kings brought below the a8-h1 diagonal
};

// Normalises the position in place and returns its transform flags.
int NormalisePagedBookPosition(PositionSetup& position);
// A square of the caller's position to the normalised one, and back.
int NormalisePagedBookSquare(int square, int flags);
int RestorePagedBookSquare(int square, int flags);
// A move of the normalised position back to the caller's position (squares,
// and the colour of a promotion piece).
ChessMove RestorePagedBookMove(const ChessMove& move, int flags);
ChessMove NormalisePagedBookMove(const ChessMove& move, int flags);

} // namespace talvorn
