// A host callback record for the engine's fuzz targets: memory from malloc,
// no reports.
#pragma once

#include <cstdlib>

#include "engines/common/EngineInterface.h"

namespace quendra_fuzz {

inline EngineCallbacks* MallocHost()
{
    static EngineCallbacks callbacks = [] {
        EngineCallbacks c{};
        c.size = sizeof(EngineCallbacks);
        c.allocateCallback = [](void*, size_t size) { return std::malloc(size); };
        c.freeCallback = [](void*, void* block) { std::free(block); };
        return c;
    }();
    return &callbacks;
}

} // namespace quendra_fuzz
