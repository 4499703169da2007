// Reading and writing a large PGN file (the master games of the shared data
// folder): games per second of reading (every move resolved against the
// legal moves) and of writing the games read.

#include "core/pgn/PgnFileText.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

namespace {

const std::string kMasters = TALVORN_SOURCE_DIR "/../shared/data/pgn/masters.pgn";

// Returns false after marking the benchmark as skipped, and text is then left untouched; the
// caller must return before its timing loop.
bool LoadText(benchmark::State& state, std::wstring& text)
{
    if (!std::filesystem::exists(kMasters)) {
        state.SkipWithError("masters.pgn is absent (../shared/data/pgn)");
        return false;
    }
    text = ReadPgnFileText(kMasters);
    return true;
}

void BM_ReadPgnFile(benchmark::State& state)
{
    int64_t games = 0;
    for (auto _ : state) {
        // The file is read inside the timed loop, so the rate covers reading the bytes as well as
        // parsing and building the games.
        const std::string bytes = ReadPgnFileBytes(kMasters);
        ReadPgnFileGameTrees(bytes, [&](PgnStreamGame&& game) {
            PgnGameParts parts;
            BuildPgnGame(game.tree, parts);
            benchmark::DoNotOptimize(parts.mainLine.GetSize());
            ++games;
        });
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}

void BM_WritePgnGames(benchmark::State& state)
{
    std::wstring text;
    if (!LoadText(state, text)) return;
    // The games are held through pointers, so growth of the vector moves pointers and not whole
    // games.
    std::vector<std::unique_ptr<PgnGameParts>> games;
    // All games are built before the timing loop starts, so that only writing is measured.
    ReadPgnGameTrees(text, [&](PgnStreamGame&& game) {
        games.push_back(std::make_unique<PgnGameParts>());
        BuildPgnGame(game.tree, *games.back());
    });
    int64_t written = 0;
    std::wstring out;
    for (auto _ : state) {
        for (const auto& game : games) {
            // One buffer serves every game; clearing it keeps its storage, so allocation weighs
            // little on the rate.
            out.clear();
            WritePgnGameParts(out, *game);
            benchmark::DoNotOptimize(out.data());
        }
        written += static_cast<int64_t>(games.size());
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate);
}

// The text is loaded here only for LoadText's check that the file exists. BM_ReadPgnFile reads the
// file again by itself, and this first load stays outside its timing loop.
void BM_ReadPgnFileChecked(benchmark::State& state)
{
    std::wstring text;
    if (!LoadText(state, text)) return;
    BM_ReadPgnFile(state);
}

} // namespace

// The registered name hides the wrapper, so reports and filters know this benchmark as
// BM_ReadPgnFile.
BENCHMARK(BM_ReadPgnFileChecked)->Name("BM_ReadPgnFile")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WritePgnGames)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace talvorn

BENCHMARK_MAIN();
