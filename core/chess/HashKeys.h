#pragma once
// The placement key tables. Keys come from a private generator with a fixed
// seed; they never leave the process.

#include <cstdint>

namespace talvorn {

namespace hash_keys {

struct Tables {
    uint32_t piece32[64][15];
    uint64_t piece64[64][15];
    uint64_t castling[16];
    uint64_t enPassant[9];
};

const Tables& Keys();

inline uint32_t Key32(int square, int piece) { return Keys().piece32[square][piece]; }
inline uint64_t Key64(int square, int piece) { return Keys().piece64[square][piece]; }

} // namespace hash_keys

} // namespace talvorn
