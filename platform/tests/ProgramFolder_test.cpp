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

TEST_F(ProgramFolder, SystemPermissionDecidesWithoutPredicate)
{
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: permission bits do not stop writing";
    const fs::path program = m_root / "program";
    ::chmod(program.c_str(), 0555);
    EXPECT_FALSE(IsFolderWritable(program.wstring()));
    ::chmod(program.c_str(), 0755);
    EXPECT_TRUE(IsFolderWritable(program.wstring()));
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
