// A host callback record for the engine's tests: an allocator that can refuse
// blocks above a size or after a number of blocks, counts what is outstanding and logs every request, and
// report callbacks that record what the engine says.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engines/common/EngineInterface.h"

namespace quendra_test {

// Stands in for the program that hosts the engine. Each callback finds its TestHost through the
// context pointer and either serves memory or appends one of these records, which tests later
// fetch by kind. One mutex guards both the memory books and the reports, so callbacks may arrive
// from another thread while a test reads.
struct Report {
    std::string kind; // "depth", "pv", "mate", "best", "started", "current"
    int depth = 0;
    // Selective depth for "depth", the move's number for "current", the line's index for "pv" and
    // "mate".
    int index = 0;
    // Centipawns for "pv", plies for "mate".
    int value = 0;
    int64_t nodes = 0;
    std::string text;
    std::string ponder;
};

class TestHost {
public:
    TestHost()
    {
        callbacks.size = sizeof(EngineCallbacks);
        // The engine keeps this address, so the host must outlive its use as callback context.
        callbacks.context = this;
        callbacks.depthCallback = [](void* c, int depth, int selective, int64_t nodes) {
            Self(c)->Add({"depth", depth, selective, 0, nodes, {}, {}});
        };
        callbacks.currentMoveCallback = [](void* c, const char* move, int number) {
            Self(c)->Add({"current", 0, number, 0, 0, move, {}});
        };
        callbacks.bestMoveCallback = [](void* c, const char* best, const char* ponder) {
            // A std::string must not be built from a null pointer, so a missing move is recorded
            // as text.
            Self(c)->Add({"best", 0, 0, 0, 0, best ? best : "(null)", ponder ? ponder : "(null)"});
        };
        callbacks.pvScoreCallback = [](void* c, int depth, int index, int cp, const char* pv) {
            Self(c)->Add({"pv", depth, index, cp, 0, pv, {}});
        };
        callbacks.pvMateCallback = [](void* c, int depth, int index, int plies, const char* pv) {
            Self(c)->Add({"mate", depth, index, plies, 0, pv, {}});
        };
        callbacks.allocateCallback = [](void* c, size_t size) -> void* { return Self(c)->Allocate(size); };
        callbacks.freeCallback = [](void* c, void* block) { Self(c)->Free(block); };
        callbacks.searchStartedCallback = [](void* c) {
            TestHost* host = Self(c);
            host->Add({"started", 0, 0, 0, 0, {}, {}});
            // Runs after Add has released the mutex, so the hook may itself call Reports or
            // ClearReports without a deadlock.
            if (host->onStarted) host->onStarted();
        };
    }

    void* Allocate(size_t size)
    {
        std::lock_guard lock(mutex);
        // Logged before the decision, so refused requests show up as well.
        requests.push_back(size);
        // A block of exactly refuseAbove bytes is still granted.
        if (size > refuseAbove || allocationsLeft == 0) return nullptr;
        if (allocationsLeft > 0) --allocationsLeft;
        void* block = std::malloc(size);
        outstanding.insert(block);
        return block;
    }
    void Free(void* block)
    {
        std::lock_guard lock(mutex);
        // A block that is unknown or already freed is counted instead of passed to free, which
        // would be undefined behaviour.
        if (outstanding.erase(block))
            std::free(block);
        else
            ++badFrees;
    }
    void Add(Report report)
    {
        std::lock_guard lock(mutex);
        reports.push_back(std::move(report));
    }
    // Returns copies, so the caller can read them without holding the lock.
    std::vector<Report> Reports(const std::string& kind)
    {
        std::lock_guard lock(mutex);
        std::vector<Report> out;
        for (const Report& r : reports)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    void ClearReports()
    {
        std::lock_guard lock(mutex);
        reports.clear();
    }

    EngineCallbacks callbacks{};
    std::mutex mutex;
    size_t refuseAbove = SIZE_MAX;
    int allocationsLeft = -1; // blocks granted before every request is refused; -1: no limit
    std::vector<size_t> requests;
    std::set<void*> outstanding;
    int badFrees = 0;
    std::vector<Report> reports;
    // A plain function pointer: a lambda set here cannot capture.
    void (*onStarted)() = nullptr;

private:
    static TestHost* Self(void* c) { return static_cast<TestHost*>(c); }
};

} // namespace quendra_test
