// The evaluation's entry and its cache, as the search and the hash code call
// them.
#pragma once

#include <cstdint>

namespace quendra {

// Static score for the side to move in engine units (a pawn is 128). mode <= 0
// allows a lazy estimate, 1..127 asks for a full evaluation, 128 a full one
// with the capture bonus; alpha and beta only serve the lazy test.
int32_t Evaluate(int ply, int mode, int32_t alpha, int32_t beta);

// Two cache tables of sizeKB * 512 bytes from the host; returns the number of
// entries (0 when absent). The same size again changes nothing.
int ResizeEvalCache(int sizeKB);
void FreeEvalCache();
// Empties both cache tables when they exist.
void ClearEvalCache();

} // namespace quendra
