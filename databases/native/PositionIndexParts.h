#pragma once
// What the writers of the position index share: the positions of a game's
// move tree as sort records, and work on contiguous parts of the games on
// threads of their own.

#include "core/chess/Game.h"
#include "databases/native/PositionRecordSort.h"
#include "databases/native/SearchBooster.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace talvorn {

// The records of every position the game's tree reaches (main line and
// variations, the start included), one per distinct key; flagged
// kWithinPlies when some line reaches the position within `plies` plies of
// the start. Appended to out, in key order. With signature, also the game's
// booster signature (as BuildGameSignature makes it), from the same replay.
void CollectGameRecords(const CGame& game, int number, int plies, std::vector<PositionRecord>& out,
                        BoosterSignature* signature = nullptr);

// The threads worth using for `games` games: `asked` when above 0, else
// enough that each reads a few thousand games, at most the cores and 8.
int PositionIndexThreads(int games, int asked);

// Runs work(part, begin, end) for `threads` contiguous parts of [begin,
// end), each on a thread of its own; the first exception thrown is passed
// on once all are done.
template <class Work>
void InParts(int begin, int end, int threads, const Work& work)
{
    threads = std::max(threads, 1);
    std::vector<std::thread> running;
    std::vector<std::exception_ptr> errors(static_cast<size_t>(threads));
    const int64_t length = std::max(end - begin, 0);
    for (int part = 0; part < threads; ++part) {
        const int from = begin + static_cast<int>(length * part / threads);
        const int to = begin + static_cast<int>(length * (part + 1) / threads);
        running.emplace_back([&, part, from, to] {
            try {
                work(part, from, to);
            } catch (...) {
                errors[static_cast<size_t>(part)] = std::current_exception();
            }
        });
    }
    for (std::thread& thread : running)
        thread.join();
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}

} // namespace talvorn
