// Polyglot lookups per second on the book of Debian's gnuchess-book package:
// whole lookups (key, bisection, entries, legality check) of positions found
// by walking the book, of positions that are not in it, and bare key lookups.

#include "databases/books/PolyglotBook.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

namespace talvorn {

namespace {

const char* const kDebianBook = "/usr/share/games/gnuchess/book.bin";

struct BookPositions {
    std::unique_ptr<CPolyglotBook> book;
    std::vector<CPosition> inBook;
    std::vector<CPosition> outOfBook;
};

// Positions of the book, breadth first from the start position, and for each
// a position reached by a legal move the book does not list.
BookPositions& Positions()
{
    static BookPositions positions = [] {
        BookPositions result;
        if (!std::filesystem::exists(kDebianBook)) return result;
        result.book = OpenPolyglotBook(std::filesystem::path(kDebianBook).wstring());
        std::deque<CPosition> queue{CPosition()};
        while (!queue.empty() && result.inBook.size() < 4000) {
            CPosition position = queue.front();
            queue.pop_front();
            PolyglotEntry entries[kBookMoveCapacity];
            PolyglotEntry* end = result.book->GetEntries(position, entries);
            if (end == entries) continue;
            result.inBook.push_back(position);
            for (PolyglotEntry* entry = entries; entry != end; ++entry) {
                CPosition next = position;
                CMoveUndo undo;
                next.MakeMove(DecodePolyglotMove(position, entry->m_move), undo);
                queue.push_back(next);
            }
            std::vector<ChessMove> legal;
            position.GetLegalMoves(legal);
            CPosition other = position;
            CMoveUndo undo;
            other.MakeMove(legal.back(), undo);
            PolyglotEntry probe[kBookMoveCapacity];
            if (result.book->GetEntries(other, probe) == probe) result.outOfBook.push_back(other);
        }
        return result;
    }();
    return positions;
}

void Lookups(benchmark::State& state, bool inBook)
{
    BookPositions& positions = Positions();
    const std::vector<CPosition>& set = inBook ? positions.inBook : positions.outOfBook;
    if (!positions.book || set.empty()) {
        state.SkipWithError("Debian's gnuchess-book is not installed");
        return;
    }
    std::vector<PositionSetup> setups;
    for (const CPosition& position : set)
        setups.push_back(position.GetSetup());
    size_t next = 0;
    BookMoveEntry entries[kBookMoveCapacity];
    for (auto _ : state) {
        BookMoveEntry* end = positions.book->GetMoves(setups[next], entries);
        benchmark::DoNotOptimize(end);
        next = next + 1 == setups.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PolyglotLookupInBook(benchmark::State& state) { Lookups(state, true); }
BENCHMARK(BM_PolyglotLookupInBook);

void BM_PolyglotLookupOutOfBook(benchmark::State& state) { Lookups(state, false); }
BENCHMARK(BM_PolyglotLookupOutOfBook);

void BM_PolyglotKeyLookup(benchmark::State& state)
{
    BookPositions& positions = Positions();
    if (!positions.book || positions.inBook.empty()) {
        state.SkipWithError("Debian's gnuchess-book is not installed");
        return;
    }
    std::vector<uint64_t> keys;
    for (const CPosition& position : positions.inBook)
        keys.push_back(ComputePolyglotKey(position));
    size_t next = 0;
    PolyglotEntry entries[kBookMoveCapacity];
    for (auto _ : state) {
        benchmark::DoNotOptimize(positions.book->ReadEntries(keys[next], entries));
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PolyglotKeyLookup);

} // namespace

} // namespace talvorn

BENCHMARK_MAIN();
