#pragma once
// The 15-bit pseudo-random generator from which books draw their random move
// choices. Each thread has its own generator, seeded on first use from the
// system's entropy; tests seed the calling thread's generator to replay a
// choice.

#include <cstdint>

namespace talvorn {

// The next value, 0 to 32767, of the calling thread's generator.
int BookRandom15();
// Restarts the calling thread's generator from the seed.
void SeedBookRandom(uint32_t seed);

// (int)(r / 32768 * n) in double precision for a drawn r: an index below n
// (or a value below n for any total n).
int ScaleBookRandom(int r, double n);

} // namespace talvorn
