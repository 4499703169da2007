// Reading generated worst cases of PGN text against the master games of the
// shared data folder: every case reports its reading rate (bytes/s) and its
// peak of allocated memory per input byte, to be compared with masters.pgn's.
// A scan that is not linear, or memory not bounded by the input, shows as a
// case far off the masters' figures.

#include "core/pgn/PgnFileText.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

namespace {

std::atomic<size_t> g_allocated{0};
std::atomic<size_t> g_peak{0};

void* Allocate(size_t size)
{
    // The size is kept in front of the block, so that freeing knows it.
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) throw std::bad_alloc();
    *block = size;
    const size_t now = g_allocated.fetch_add(size) + size;
    for (size_t peak = g_peak.load(); now > peak && !g_peak.compare_exchange_weak(peak, now);) { }
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void Free(void* pointer)
{
    if (!pointer) return;
    auto* block = reinterpret_cast<size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    g_allocated.fetch_sub(*block);
    std::free(block);
}

} // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Free(pointer); }

namespace talvorn {

namespace {

const std::string kMasters = TALVORN_SOURCE_DIR "/../shared/data/pgn/masters.pgn";

std::string Repeat(const std::string& unit, size_t bytes)
{
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes)
        text += unit;
    return text;
}

// Reads the bytes as a file the way pgntool does, building every game.
void ReadCase(benchmark::State& state, const std::string& bytes)
{
    size_t peak = 0;
    for (auto _ : state) {
        const size_t base = g_allocated.load();
        g_peak = base;
        ReadPgnFileGameTrees(bytes, [&](PgnStreamGame&& game) {
            PgnGameParts parts;
            BuildPgnGame(game.tree, parts);
            benchmark::DoNotOptimize(parts.mainLine.GetSize());
        });
        peak = std::max(peak, g_peak.load() - base);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["peak/byte"] = static_cast<double>(peak) / static_cast<double>(bytes.size());
}

void BM_Masters(benchmark::State& state)
{
    if (!std::filesystem::exists(kMasters)) {
        state.SkipWithError("masters.pgn is absent (../shared/data/pgn)");
        return;
    }
    ReadCase(state, ReadPgnFileBytes(kMasters));
}

void BM_RunOfMoveLetters(benchmark::State& state)
{
    ReadCase(state, "[Event \"x\"]\n1. " + Repeat("N", 1 << 20) + " *\n");
}

void BM_RunOfDigitsAndDashes(benchmark::State& state)
{
    ReadCase(state, "[Event \"x\"]\n1. " + Repeat("e8=-1", 1 << 20) + " *\n");
}

void BM_HugeComment(benchmark::State& state)
{
    ReadCase(state, "[Event \"x\"]\n1. e4 {" + Repeat("a comment ", 10 << 20) + "} *\n");
}

void BM_HugeTagValue(benchmark::State& state)
{
    ReadCase(state, "[Event \"" + Repeat("x", 10 << 20) + "\"]\n1. e4 *\n");
}

void BM_NestedVariations(benchmark::State& state)
{
    ReadCase(state, "[Event \"x\"]\n1. e4 " + Repeat("(", 100000) + Repeat(")", 100000) + " *\n");
}

void BM_OneGameOfShortMoves(benchmark::State& state)
{
    ReadCase(state, "[Event \"x\"]\n" + Repeat("a1 ", 1 << 20) + "*\n");
}

void BM_OneGameOfNullMoves(benchmark::State& state)
{
    ReadCase(state, "[Event \"x\"]\n" + Repeat("-- ", 1 << 20) + "*\n");
}

// Knights going out and back, numbered: every move resolves.
void BM_OneGameOfNumberedMoves(benchmark::State& state)
{
    std::string text = "[Event \"x\"]\n";
    for (int number = 1; text.size() < (1 << 20); number += 2)
        text += std::to_string(number) + ". Nf3 Nf6 " + std::to_string(number + 1) + ". Ng1 Ng8 ";
    ReadCase(state, text + "*\n");
}

void BM_EmptyGames(benchmark::State& state) { ReadCase(state, Repeat("[A \"\"]\n*\n", 1000000 * 10)); }

} // namespace

BENCHMARK(BM_Masters)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RunOfMoveLetters)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RunOfDigitsAndDashes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HugeComment)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HugeTagValue)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NestedVariations)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneGameOfShortMoves)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneGameOfNullMoves)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneGameOfNumberedMoves)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EmptyGames)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace talvorn

BENCHMARK_MAIN();
