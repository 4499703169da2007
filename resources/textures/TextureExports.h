#pragma once
// The ten catalogue functions of the textures library, exported unmangled.
// Every argument and result is a 32-bit integer; an index outside the tables
// gives 0.

#include <cstdint>

extern "C" {
int32_t GetBoardsCount();
int32_t GetBoardNameResID(int32_t board);
int32_t GetBoardSizesCount(int32_t board);
int32_t GetBoardSize(int32_t board, int32_t sizeIndex);
int32_t GetBoardResID(int32_t board, int32_t sizeIndex);
int32_t GetPiecesCount();
int32_t GetPiecesNameResID(int32_t set);
int32_t GetPiecesSizesCount(int32_t set);
int32_t GetPiecesSize(int32_t set, int32_t sizeIndex);
int32_t GetPiecesResID(int32_t set, int32_t sizeIndex);
}
