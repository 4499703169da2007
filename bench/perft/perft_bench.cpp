// Speed of the rules code: perft nodes per second, FEN reading and writing.

#include "core/chess/Perft.h"

#include <benchmark/benchmark.h>

namespace talvorn {

namespace {

// Order matters here: the first number of each Args pair below indexes this array, and BM_ReadFEN
// has the array's length written out as 3.
const wchar_t* const kPositions[] = {
    L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    L"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    L"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

void BM_Perft(benchmark::State& state)
{
    CPosition position(kPositions[state.range(0)]);
    const int depth = static_cast<int>(state.range(1));
    uint64_t nodes = 0;
    for (auto _ : state)
        nodes += Perft(position, depth);
    // The nodes of all iterations are summed and kIsRate divides the sum by the measured time, so
    // the figure does not grow with the iteration count.
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
// Each pair is a position index and a depth: {1, 4} runs the second position to depth 4.
BENCHMARK(BM_Perft)->Args({0, 5})->Args({1, 4})->Args({2, 5})->Unit(benchmark::kMillisecond);

void BM_ReadFEN(benchmark::State& state)
{
    CPosition position;
    for (auto _ : state)
        for (const wchar_t* fen : kPositions)
            benchmark::DoNotOptimize(position.ReadFEN(fen));
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_ReadFEN);

void BM_WriteFEN(benchmark::State& state)
{
    // The position is set up once outside the loop, so one iteration is exactly one FEN written.
    CPosition position(kPositions[1]);
    for (auto _ : state)
        benchmark::DoNotOptimize(position.WriteFEN());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteFEN);

} // namespace

} // namespace talvorn

BENCHMARK_MAIN();
