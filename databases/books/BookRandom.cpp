#include "databases/books/BookRandom.h"

#include <random>

namespace talvorn {

namespace {

struct ThreadGenerator {
    uint32_t state = 0;
    bool seeded = false;
};

thread_local ThreadGenerator t_generator;

} // namespace

void SeedBookRandom(uint32_t seed)
{
    t_generator.state = seed;
    t_generator.seeded = true;
}

int BookRandom15()
{
    if (!t_generator.seeded) SeedBookRandom(std::random_device{}());
    // The classic linear congruential step; its bits 16-30 are the value.
    t_generator.state = t_generator.state * 214013u + 2531011u;
    return static_cast<int>((t_generator.state >> 16) & 0x7FFF);
}

int ScaleBookRandom(int r, double n) { return static_cast<int>(r / 32768.0 * n); }

} // namespace talvorn
