#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace fs = std::filesystem;

namespace {

// Restores the overrides and the environment a test changed.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("talvorn-folder-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "program");
        // The user's own folder that nobody else enters: written into, even
        // by root.
        fs::permissions(m_root / "program", fs::perms::owner_all);
        SaveVariable("XDG_DATA_HOME", m_savedDataHome);
        SaveVariable("HOME", m_savedHome);
    }
    void TearDown() override
    {
        SetProgramFolderOverride(L"");
        SetFolderWritablePredicate(nullptr);
        RestoreVariable("XDG_DATA_HOME", m_savedDataHome);
        RestoreVariable("HOME", m_savedHome);
        ::chmod((m_root / "program").c_str(), 0755);
        fs::remove_all(m_root);
    }

    static void SaveVariable(const char* name, std::optional<std::string>& saved)
    {
        if (const char* value = std::getenv(name)) saved = value;
    }
    static void RestoreVariable(const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }

    fs::path m_root;
    std::optional<std::string> m_savedDataHome;
    std::optional<std::string> m_savedHome;
};

TEST_F(ProgramFolder, ExecutablePathAndFolder)
{
    const fs::path exe(GetProgramFilePath());
    EXPECT_TRUE(exe.is_absolute());
    EXPECT_TRUE(fs::is_regular_file(exe));
    EXPECT_EQ(exe.filename(), "platform_tests");
    EXPECT_EQ(GetProgramFolder(), exe.parent_path().wstring());

    SetProgramFolderOverride((m_root / "program/").wstring());
    EXPECT_EQ(GetProgramFolder(), (m_root / "program").wstring());
    SetProgramFolderOverride(L"");
    EXPECT_EQ(GetProgramFolder(), exe.parent_path().wstring());
}

TEST_F(ProgramFolder, WritableProgramFolderHoldsWrittenFiles)
{
    SetProgramFolderOverride((m_root / "program").wstring());
    EXPECT_TRUE(IsFolderWritable((m_root / "program").wstring()));
    EXPECT_EQ(GetWritableDataFolder(), (m_root / "program").wstring());
}

TEST_F(ProgramFolder, ReadOnlyProgramFolderFallsBackToUserDataFolder)
{
    const std::wstring program = (m_root / "program").wstring();
    SetProgramFolderOverride(program);
    SetFolderWritablePredicate([&](const std::wstring& folder) { return folder != program; });

    ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    EXPECT_EQ(GetWritableDataFolder(), (m_root / "data/talvorn").wstring());
    EXPECT_TRUE(fs::is_directory(m_root / "data/talvorn"));

    // Unset or relative: the folder below the home folder.
    ::setenv("HOME", (m_root / "home").c_str(), 1);
    for (const char* dataHome : {static_cast<const char*>(nullptr), "relative/path"}) {
        if (dataHome)
            ::setenv("XDG_DATA_HOME", dataHome, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(GetWritableDataFolder(), (m_root / "home/.local/share/talvorn").wstring());
    }
    EXPECT_TRUE(fs::is_directory(m_root / "home/.local/share/talvorn"));
}

// Without a predicate the system decides: a folder the user owns and may
// write. Root, whom no permission bit stops, writes only into a folder of
// its own that no other user may enter: an installation every user runs
// would otherwise hand root's settings and backup to all of them.
TEST_F(ProgramFolder, SystemPermissionAndOwnerDecideWithoutPredicate)
{
    const bool root = ::geteuid() == 0;
    struct Case {
        mode_t mode;
        bool othersOwn; // the folder belongs to another user (only root can make that)
        bool writable;
    };
    const Case cases[] = {
        {0700, false, true},  {0755, false, !root}, {0710, false, !root}, {0701, false, !root},
        {0555, false, false}, {0500, false, root},  {0700, true, false},  {0777, true, false},
    };
    const fs::path program = m_root / "program";
    for (const Case& c : cases) {
        if (c.othersOwn && !root) continue;
        ASSERT_EQ(::chown(program.c_str(), c.othersOwn ? 65534 : ::geteuid(), ::getegid()), 0);
        ::chmod(program.c_str(), c.mode);
        EXPECT_EQ(IsFolderWritable(program.wstring()), c.writable)
            << std::oct << c.mode << (c.othersOwn ? " of another user" : "");
    }
    ::chown(program.c_str(), ::geteuid(), ::getegid());
}

// A home folder that may not be written: the folder that cannot be made,
// and why, not "No such file or directory" of the file.
TEST_F(ProgramFolder, AFolderThatCannotBeMadeNamesTheCause)
{
    const fs::path home = m_root / "program";
    const fs::path data = home / ".local/share/talvorn";
    EXPECT_EQ(WhyFolderIsMissing(home.wstring()), L"");
    EXPECT_EQ(WhyFolderIsMissing(data.wstring()), L"the folder " + data.wstring() + L" is missing");
    if (::geteuid() == 0) return; // the permission bits do not stop root
    ::chmod(home.c_str(), 0555);
    EXPECT_EQ(WhyFolderIsMissing(data.wstring()),
              L"the folder " + data.wstring() + L" cannot be made: " + home.wstring() + L": Permission denied");
}

TEST_F(ProgramFolder, MissingFolderIsNotWritable) { EXPECT_FALSE(IsFolderWritable((m_root / "absent").wstring())); }

} // namespace

} // namespace talvorn
