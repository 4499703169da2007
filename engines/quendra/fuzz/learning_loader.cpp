// Feeds arbitrary bytes to the engine as its position learning file, loads it
// into the transposition tables and saves it again: the load must stay inside
// the 4096-record table and keep only possible scores, and the saved file
// must hold the magic and whole records only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/fuzz/FuzzScratchFolder.h"
#include "engines/quendra/EngineFiles.h"
#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/Learning.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/fuzz/MallocHost.h"

using namespace quendra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const talvorn::fuzz::CFuzzScratchFolder scratch("quendra-fuzz-learning-");
    static const std::string folder = scratch.Path().string();
    static bool ready = [] {
        std::filesystem::create_directories(folder + "/Engines");
        SetEngineProgramFolderOverride(folder);
        SetHostCallbacks(quendra_fuzz::MallocHost());
        if (InitEngineMemory(1) < 0) return false;
        InitEngineDefaults();
        NewGameRecord();
        return ResizeHashTables(64) == 64;
    }();
    if (!ready) std::abort();
    const std::string path = LearningFilePath(false);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);

    ClearHashTables(1);
    LoadLearningFile();
    if (g_learning.learningCount < 0 || g_learning.learningCount > kLearningRecords) std::abort();
    for (int side = 0; side < 2; ++side)
        for (uint32_t i = 0; i < g_hash.entryCount; ++i) {
            const HashEntry& e = g_hash.table[side][i];
            if ((e.flags & kHashLearned) && (e.score < -kLearningScoreLimit || e.score > kLearningScoreLimit))
                std::abort();
        }
    // Whatever was loaded is written back whole; with nothing loaded the file
    // stays as it was.
    const int loaded = g_learning.learningCount;
    SaveLearningFile();
    std::error_code error;
    const uintmax_t saved = std::filesystem::file_size(path, error);
    if (error) std::abort();
    if (loaded > 0 && saved != 4 + static_cast<uintmax_t>(g_learning.learningCount) * kLearningRecordBytes)
        std::abort();
    if (loaded == 0 && saved != size) std::abort();
    return 0;
}
