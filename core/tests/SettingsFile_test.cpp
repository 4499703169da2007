#include "core/util/SettingsFile.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
        // The user's own, entered by nobody else: written into even by root.
        fs::permissions(m_root / "program", fs::perms::owner_all);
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

// A settings file in the program folder that another user than the folder's
// owner wrote (an older program writing into a folder open to it) is that
// user's: it is not every user's start.
TEST_F(SettingsFile, AnotherUsersSettingsInTheProgramFolderAreNotTaken)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a file of another user";
    CSettingsStore theirs;
    theirs.SetInt(L"Engine:Hash", 16);
    const fs::path path = m_root / "program/kr.cfg";
    ASSERT_TRUE(SaveSettingsFile(path.wstring(), theirs));
    ProgramFolderReadOnly();
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    CSettingsStore store;
    EXPECT_FALSE(LoadProgramSettings(store));
    EXPECT_EQ(store.GetInt(L"Engine:Hash", 0), 0);
    // The folder's owner's own file is the installation's.
    ASSERT_EQ(::chown((m_root / "program").c_str(), 65534, 65534), 0);
    EXPECT_TRUE(LoadProgramSettings(store));
    EXPECT_EQ(store.GetInt(L"Engine:Hash", 0), 16);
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

// kr.cfg that is there but not read whole is named in one line; a device,
// FIFO or folder is never opened (a FIFO would stop the start) nor replaced,
// and a link to a regular file is read and written through.
TEST_F(SettingsFile, NamesWhatItCouldNotReadAndTouchesOnlyRegularFiles)
{
    const fs::path path = m_root / "program/kr.cfg";
    const fs::path elsewhere = m_root / "elsewhere.cfg";
    CSettingsStore good;
    good.SetInt(L"k", 5);
    const struct {
        const char* name;
        std::function<bool()> make; // false: cannot be made here
        bool loaded;
        const wchar_t* notice; // after "The settings file kr.cfg", or none
    } cases[] = {
        {"a settings file", [&] { return SaveSettingsFile(path.wstring(), good); }, true, nullptr},
        {"none", [&] { return true; }, false, nullptr},
        {"a damaged file",
         [&] {
             std::ofstream(path, std::ios::binary).write("\x02\0\0\0\x02\0k\0\0\x05\0\0\0\x02\0z", 17);
             return true;
         },
         true, L" is damaged: the settings read before the damage are kept"},
        {"a link to a settings file",
         [&] {
             fs::create_symlink(elsewhere, path);
             return SaveSettingsFile(elsewhere.wstring(), good);
         },
         true, nullptr},
        {"a FIFO", [&] { return ::mkfifo(path.c_str(), 0600) == 0; }, false, L" is not a regular file"},
        {"a folder", [&] { return fs::create_directory(path); }, false, L" is not a regular file"},
        {"a device", [&] { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0; }, false,
         L" is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        fs::remove(elsewhere);
        if (!c.make()) continue; // a device needs privileges
        const fs::file_type type = fs::symlink_status(path).type();
        CSettingsStore store;
        std::wstring notice;
        EXPECT_EQ(LoadProgramSettings(store, &notice), c.loaded);
        if (c.loaded) {
            EXPECT_EQ(store.GetInt(L"k", 0), 5);
        }
        const std::wstring expected = c.notice ? std::wstring(L"The settings file kr.cfg") + c.notice : L"";
        EXPECT_EQ(notice.substr(0, expected.size()), expected);
        EXPECT_EQ(notice.empty(), expected.empty());

        store.SetInt(L"k", 6);
        const bool regular =
            type == fs::file_type::regular || type == fs::file_type::symlink || type == fs::file_type::not_found;
        EXPECT_EQ(SaveProgramSettings(store), regular);
        EXPECT_EQ(fs::symlink_status(path).type(), type == fs::file_type::not_found ? fs::file_type::regular : type);
        CSettingsStore back;
        if (regular) {
            EXPECT_TRUE(LoadSettingsFile(path.wstring(), back));
            EXPECT_EQ(back.GetInt(L"k", 0), 6);
        }
    }
}

} // namespace

} // namespace talvorn
