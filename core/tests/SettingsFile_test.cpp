#include "core/util/SettingsFile.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace talvorn {

namespace fs = std::filesystem;

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("talvorn-settings-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "program");
        SetProgramFolderOverride((m_root / "program").wstring());
        if (const char* value = std::getenv("XDG_DATA_HOME")) m_savedDataHome = value;
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }
    void TearDown() override
    {
        SetProgramFolderOverride(L"");
        SetFolderWritablePredicate(nullptr);
        if (m_savedDataHome.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", m_savedDataHome.c_str(), 1);
        fs::remove_all(m_root);
    }
    void ProgramFolderReadOnly()
    {
        const std::wstring program = (m_root / "program").wstring();
        SetFolderWritablePredicate([program](const std::wstring& folder) { return folder != program; });
    }

    fs::path m_root;
    std::string m_savedDataHome;
};

TEST_F(SettingsFile, SaveAndLoadInTheProgramFolder)
{
    CSettingsStore store;
    EXPECT_FALSE(LoadProgramSettings(store)); // no file yet: nothing loaded
    store.SetString(L"ChessFrame:LastDB", L"/games/Mega.krh");
    store.SetInt(L"AIKernel:MultiPV", 3);
    ASSERT_TRUE(SaveProgramSettings(store));
    EXPECT_TRUE(fs::exists(m_root / "program/kr.cfg"));

    CSettingsStore back;
    ASSERT_TRUE(LoadProgramSettings(back));
    EXPECT_EQ(back.GetString(L"ChessFrame:LastDB"), L"/games/Mega.krh");
    EXPECT_EQ(back.GetInt(L"AIKernel:MultiPV", 0), 3);
}

TEST_F(SettingsFile, ReadOnlyProgramFolderReadsInstalledFileAndWritesUserFile)
{
    CSettingsStore installed;
    installed.SetInt(L"Engine:Hash", 16);
    ASSERT_TRUE(SaveSettingsFile((m_root / "program/kr.cfg").wstring(), installed));
    ProgramFolderReadOnly();

    CSettingsStore store;
    ASSERT_TRUE(LoadProgramSettings(store)); // falls back to the program folder
    EXPECT_EQ(store.GetInt(L"Engine:Hash", 0), 16);

    store.SetInt(L"Engine:Hash", 64);
    ASSERT_TRUE(SaveProgramSettings(store));
    EXPECT_TRUE(fs::exists(m_root / "data/talvorn/kr.cfg"));

    CSettingsStore next;
    ASSERT_TRUE(LoadProgramSettings(next)); // the user's file wins
    EXPECT_EQ(next.GetInt(L"Engine:Hash", 0), 64);
}

TEST_F(SettingsFile, DamagedFileKeepsWholeEntriesAndFailedSaveKeepsOldFile)
{
    const fs::path path = m_root / "program/kr.cfg";
    {
        std::ofstream out(path, std::ios::binary);
        // Two entries announced, the second cut short.
        out.write("\x02\0\0\0\x02\0k\0\0\x05\0\0\0\x02\0z", 17);
    }
    CSettingsStore store;
    EXPECT_TRUE(LoadSettingsFile(path.wstring(), store));
    EXPECT_EQ(store.GetCount(), 1u);
    EXPECT_EQ(store.GetInt(L"k", 0), 5);

    fs::create_directories(m_root / "program/blocked.cfg/inside");
    EXPECT_FALSE(SaveSettingsFile((m_root / "program/blocked.cfg").wstring(), store));
    EXPECT_TRUE(fs::is_directory(m_root / "program/blocked.cfg/inside"));
}

} // namespace

} // namespace talvorn
