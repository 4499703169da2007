// Tree-format book lookups per second, on a book built from the shared
// masters games (30 plies): a lookup with the statistics of the position and
// of every book move (what the book pane asks), the move listing, and the
// bare lookup of a position's entry. Positions are found by walking the book
// breadth first from the start position.

#include "databases/books/PagedBookBuilder.h"
#include "databases/books/PagedPositionBook.h"
#include "platform/MappedFile.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

namespace talvorn {

namespace {

struct TreeBook {
    std::unique_ptr<CPagedPositionBook> book;
    std::vector<PositionSetup> inBook;
};

TreeBook& Book()
{
    static TreeBook tree = [] {
        TreeBook result;
        const std::filesystem::path games =
            std::filesystem::path(TALVORN_SOURCE_DIR) / "../shared/data/pgn/masters.pgn";
        CMappedFile mapped;
        if (!mapped.Open(games.wstring())) return result;
        CPagedBookBuilder builder(PagedBookBuildOptions{30, 1});
        builder.AddPgnBytes(std::string_view(reinterpret_cast<const char*>(mapped.Data()), mapped.Size()));
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "talvorn-bench-tree-book";
        std::filesystem::create_directories(folder);
        const std::wstring path = (folder / "masters.vtg").wstring();
        builder.Write(path);
        result.book = OpenPagedPositionBook(path);
        // The open files stay readable after their names are gone.
        std::filesystem::remove_all(folder);
        std::deque<CPosition> queue{CPosition()};
        while (!queue.empty() && result.inBook.size() < 4000) {
            CPosition position = queue.front();
            queue.pop_front();
            std::vector<PagedBookMove> moves;
            if (!result.book->LookUp(position.GetSetup(), nullptr, &moves, nullptr)) continue;
            result.inBook.push_back(position.GetSetup());
            for (const PagedBookMove& move : moves) {
                CPosition next = position;
                CMoveUndo undo;
                next.MakeMove(move.m_node.GetMove(), undo);
                queue.push_back(next);
            }
        }
        return result;
    }();
    return tree;
}

template <class Lookup>
void Run(benchmark::State& state, Lookup lookup)
{
    TreeBook& tree = Book();
    if (!tree.book || tree.inBook.empty()) {
        state.SkipWithError("the shared masters games are missing");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        lookup(*tree.book, tree.inBook[next]);
        next = next + 1 == tree.inBook.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TreeBookLookupWithStatistics(benchmark::State& state)
{
    Run(state, [](CPagedPositionBook& book, const PositionSetup& position) {
        CBookStatistics statistics;
        std::vector<CMoveNode> moves;
        std::vector<CBookStatistics> moveStatistics;
        benchmark::DoNotOptimize(book.GetStatistics(position, statistics, moves, moveStatistics));
    });
}
BENCHMARK(BM_TreeBookLookupWithStatistics);

void BM_TreeBookGetMoves(benchmark::State& state)
{
    Run(state, [](CPagedPositionBook& book, const PositionSetup& position) {
        BookMoveEntry entries[kBookMoveCapacity];
        benchmark::DoNotOptimize(book.GetMoves(position, entries));
    });
}
BENCHMARK(BM_TreeBookGetMoves);

void BM_TreeBookEntryLookup(benchmark::State& state)
{
    Run(state, [](CPagedPositionBook& book, const PositionSetup& position) {
        CBookStatistics statistics;
        benchmark::DoNotOptimize(book.LookUp(position, &statistics, nullptr, nullptr));
    });
}
BENCHMARK(BM_TreeBookEntryLookup);

} // namespace

} // namespace talvorn
