/*
 * Answers the library's catalogue queries from two constant tables, one of boards and one of piece
 * sets. Each exported function that takes an index passes it with its table to one of four shared
 * helpers, which check the range before they read; the two count functions return the table's
 * length. Nothing is stored between calls, so they may come in any order.
 */
#include "resources/textures/TextureExports.h"

#include "resources/textures/TextureCatalogue.h"

#include <span>

namespace talvorn::textures {
namespace {

// The count itself is already outside: of three boards, index 2 passes and 3 fails.
bool Inside(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

int32_t NameId(std::span<const CCatalogueEntry> table, int32_t index)
{
    return Inside(index, table.size()) ? table[static_cast<size_t>(index)].m_nameId : 0;
}

int32_t SizesCount(std::span<const CCatalogueEntry> table, int32_t index)
{
    return Inside(index, table.size()) ? static_cast<int32_t>(kSquareSizes.size()) : 0;
}

int32_t SquareSize(std::span<const CCatalogueEntry> table, int32_t index, int32_t sizeIndex)
{
    if (!Inside(index, table.size()) || !Inside(sizeIndex, kSquareSizes.size())) return 0;
    return kSquareSizes[static_cast<size_t>(sizeIndex)];
}

// Ids run on from the base in the order of kSquareSizes: board 1 at size index 4 (40 pixels) is
// 1050 + 4 = 1054. Bases must therefore stay at least seven apart.
int32_t ResourceId(std::span<const CCatalogueEntry> table, int32_t index, int32_t sizeIndex)
{
    if (!Inside(index, table.size()) || !Inside(sizeIndex, kSquareSizes.size())) return 0;
    return table[static_cast<size_t>(index)].m_baseResourceId + sizeIndex;
}

} // namespace
} // namespace talvorn::textures

using namespace talvorn::textures;

extern "C" {

int32_t GetBoardsCount() { return static_cast<int32_t>(kBoards.size()); }
int32_t GetBoardNameResID(int32_t board) { return NameId(kBoards, board); }
int32_t GetBoardSizesCount(int32_t board) { return SizesCount(kBoards, board); }
int32_t GetBoardSize(int32_t board, int32_t sizeIndex) { return SquareSize(kBoards, board, sizeIndex); }
int32_t GetBoardResID(int32_t board, int32_t sizeIndex) { return ResourceId(kBoards, board, sizeIndex); }
int32_t GetPiecesCount() { return static_cast<int32_t>(kPieceSets.size()); }
int32_t GetPiecesNameResID(int32_t set) { return NameId(kPieceSets, set); }
int32_t GetPiecesSizesCount(int32_t set) { return SizesCount(kPieceSets, set); }
int32_t GetPiecesSize(int32_t set, int32_t sizeIndex) { return SquareSize(kPieceSets, set, sizeIndex); }
int32_t GetPiecesResID(int32_t set, int32_t sizeIndex) { return ResourceId(kPieceSets, set, sizeIndex); }

} // extern "C"
