// A fresh folder per test for the engine's book and learning files, and a
// ready engine on a test host whose program folder is that folder.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engines/quendra/EngineFiles.h"
#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/tests/HostMemory.h"

namespace quendra_test {

class ScopedFolder {
public:
    ScopedFolder()
    {
        static std::atomic<int> counter{0};
        path = (std::filesystem::temp_directory_path() /
                ("quendra-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        // The running user's own, entered by nobody else: a program folder
        // the engine writes into even when the tests run as root.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    ~ScopedFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The engine, ready, with its program folder in a fresh folder; the hooks
// are removed and the engine quit afterwards.
class EngineFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quendra::SetEngineProgramFolderOverride(folder.path);
        quendra::SetHostCallbacks(&host.callbacks);
        ASSERT_EQ(quendra::EngineIsReady(), 1);
    }
    void TearDown() override
    {
        quendra::QuitEngineNow();
        EXPECT_TRUE(host.outstanding.empty());
        quendra::SetEngineProgramFolderOverride("");
        quendra::SetEngineFolderWritablePredicate(nullptr);
        quendra::SetReplaceFileHook(nullptr);
    }
    std::string Engines() const { return folder.path + "/Engines/"; }

    ScopedFolder folder;
    TestHost host;
};

} // namespace quendra_test
