// The installer killed half-way, a folder of the target linked outside it and
// CABs that declare more than the disk holds: the next run leaves the old or
// the new installation whole, rollback puts back files written through the
// link, and extraction stops before it starts.
#include "setup/CabInstaller.h"
#include "setup/CabManifest.h"
#include "setup/InstallJournal.h"
#include "setup/tests/CabInstallFixture.h"

#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <thread>

using namespace talvorn;
using namespace talvorn::testing;

namespace {

// Adds an installed version 1 to fall back to and an installer that can be killed at work. The
// kill tests call InstallVersionOne, start a second installation with StartInstall, end it with
// Kill and let NextRun clean up; the install folder is then compared with m_versionOne.
class CabInstallRecoveryTest : public CabInstallTest {
protected:
    // Version 1 of a small program installed; the program folder then holds
    // version 2, whose files have other contents.
    void InstallVersionOne()
    {
        CopyInto(SetupProgram("libSetup.so"), m_program / "Setup/libSetup.so");
        CopyInto(SetupProgram("setup"), m_program / "Setup/setup");
        CopyInto(FakeProgram(), m_program / "talvorn");
        WriteTextFile(m_program / "registry.txt", "[HKEY_LOCAL_MACHINE\\MUI]\n\"Enable\"=dword:00000001\n");
        for (int i = 0; i < 20; ++i)
            WriteTextFile(m_program / ("Data/" + std::to_string(i) + ".txt"), "version 1");
        fs::create_directories(m_games);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(Pack(m_games.string()).m_exitCode, 0);
        ASSERT_EQ(Install({"--nodelete"}).m_exitCode, 0);
        // m_cab still holds version 1 after the program folder is rewritten below, so installing
        // it again brings this state back.
        m_versionOne = Contents(m_install);
        for (int i = 0; i < 20; ++i)
            WriteTextFile(m_program / ("Data/" + std::to_string(i) + ".txt"), "version 2");
    }

    // Returns while the installer is still running, unlike Install, but with the same screen and
    // install folder. The CAB is kept, so a test can install from it repeatedly.
    pid_t StartInstall(const fs::path& cab)
    {
        CEnvironment screen{{"TALVORN_SCREEN", "240x320@128"}};
        const std::string program = SetupProgram("cabinstall").string();
        std::vector<std::string> arguments = InstallArguments({"--nodelete"}, m_install, cab);
        // SpawnProcess takes the whole argument vector, so the program's own path goes first.
        arguments.insert(arguments.begin(), program);
        int error = 0;
        const auto pid = SpawnProcess(program, arguments, {}, error);
        EXPECT_TRUE(pid) << error;
        return pid.value_or(-1);
    }

    static void Kill(pid_t pid)
    {
        // SIGKILL cannot be caught, so the installer has no chance to clean up after itself.
        // Waiting for it ensures that it is gone before the next run looks at the folder.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }

    // A run that only finds what the killed one left (its CAB is missing).
    void NextRun() { EXPECT_EQ(Install({}, m_temp / "missing.cab").m_exitCode, 1); }

    // Staging folders are direct entries of the install folder, so no deeper search is needed.
    bool HasStaging() const
    {
        for (const auto& entry : fs::directory_iterator(m_install))
            if (entry.path().filename().string().starts_with(kStagingPrefix)) return true;
        return false;
    }

    std::map<std::string, std::string> m_versionOne;
};

// The probe of the new version reports its process id and then sleeps, which stops the
// installation at a known point instead of relying on timing.
TEST_F(CabInstallRecoveryTest, AKillDuringTheHooksIsRolledBackByTheNextRun)
{
    InstallVersionOne();
    // Version 1 has no Engines folder, so the rollback must remove a new folder as well as put
    // back old files.
    WriteTextFile(m_program / "Engines/new.txt", "new in version 2");
    // The new probe holds the installation after every file is in place.
    const fs::path held = m_temp / "probe-held";
    // exec keeps the shell's process id, so the number written to the file is also that of the
    // sleep.
    WriteTextFile(m_program / "Setup/setup", "#!/bin/sh\necho $$ > '" + held.string() + "'\nexec sleep 60\n");
    fs::permissions(m_program / "Setup/setup", fs::perms(0755));
    const fs::path cab = m_temp / "held.cab";
    ASSERT_EQ(Pack(m_games.string(), cab).m_exitCode, 0);

    const pid_t installer = StartInstall(cab);
    // After 60 seconds the wait gives up; the installer is still killed before the empty file
    // fails the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadTextFile(held).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Kill(installer);
    const std::string probe = ReadTextFile(held);
    ASSERT_FALSE(probe.empty());
    // Killing the installer does not end its child, which would sleep on.
    kill(std::stoi(probe), SIGKILL);
    EXPECT_EQ(ReadTextFile(m_install / "Data/0.txt"), "version 2"); // half-installed
    EXPECT_TRUE(HasStaging());

    NextRun();
    EXPECT_TRUE(Contents(m_install) == m_versionOne);
    EXPECT_FALSE(fs::exists(m_install / "Engines"));
    EXPECT_FALSE(HasStaging());
}

TEST_F(CabInstallRecoveryTest, KillsAtAnyMomentLeaveTheOldOrTheNewInstallation)
{
    InstallVersionOne();
    const fs::path cab = m_temp / "version2.cab";
    ASSERT_EQ(Pack(m_games.string(), cab).m_exitCode, 0);
    // The duration of a whole installation sets the range of the kill times.
    const auto start = std::chrono::steady_clock::now();
    // The timed run replaces version 1 by version 2, just as the killed runs will, and also
    // supplies the contents of a complete version 2.
    ASSERT_EQ(Install({"--nodelete"}, cab).m_exitCode, 0);
    const auto duration = std::chrono::steady_clock::now() - start;
    const auto versionTwo = Contents(m_install);
    ASSERT_TRUE(versionTwo != m_versionOne);
    // Each killed run has to start from version 1.
    ASSERT_EQ(Install({"--nodelete"}).m_exitCode, 0);
    ASSERT_TRUE(Contents(m_install) == m_versionOne);

    // The fixed seed repeats the same fractions; the delays still follow the measured duration.
    std::mt19937 random(72);
    for (int run = 0; run < 3; ++run) {
        // If the whole installation took 200 ms, the kill comes between 10 and 190 ms after the
        // start.
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(duration) *
            std::uniform_real_distribution<double>(0.05, 0.95)(random);
        const pid_t installer = StartInstall(cab);
        std::this_thread::sleep_for(delay);
        Kill(installer);
        NextRun();
        const auto after = Contents(m_install);
        // Compared without printing: the contents include binaries.
        const bool whole = after == m_versionOne || after == versionTwo;
        EXPECT_TRUE(whole) << "killed after " << delay.count() << " us";
        EXPECT_FALSE(HasStaging());
        if (after == versionTwo) {
            ASSERT_EQ(Install({"--nodelete"}).m_exitCode, 0);
        }
    }
}

// The folder holds just an extracted file and no journal, so there is nothing to undo: the next
// run has to remove it and leave the other files alone.
TEST_F(CabInstallRecoveryTest, AStagingFolderLeftBehindIsRemoved)
{
    fs::create_directories(m_install);
    WriteTextFile(m_install / ".cabinstall-AbC123/cab/f00001", std::string(4096, 'x'));
    WriteTextFile(m_install / "kept.txt", "kept");
    NextRun();
    EXPECT_FALSE(HasStaging());
    EXPECT_EQ(ReadTextFile(m_install / "kept.txt"), "kept");
}

// Setup in the install folder is a link, so the installation replaces libSetup.so and adds
// readme.txt in the folder outside. Undoing it must restore the first, remove the second and leave
// kept.txt as it was.
TEST_F(CabInstallRecoveryTest, FilesWrittenThroughALinkedFolderArePutBack)
{
    MakeProgramFolder(false); // no probe: the hooks undo the installation
    WriteTextFile(m_program / "Setup/readme.txt", "new file");
    ASSERT_EQ(Pack(m_games.string()).m_exitCode, 0);
    const fs::path outside = m_temp / "outside";
    WriteTextFile(outside / "Setup/libSetup.so", "the library outside");
    WriteTextFile(outside / "Setup/kept.txt", "kept");
    fs::create_directories(m_install);
    fs::create_directory_symlink(outside / "Setup", m_install / "Setup");
    const auto before = Contents(m_install);
    // Contents does not descend into linked folders, so the folder outside needs a record of its
    // own.
    const auto outsideBefore = Contents(outside);

    const CProcessResult result = Install({"--nodelete"});
    EXPECT_EQ(result.m_exitCode, 1);
    EXPECT_EQ(Contents(outside), outsideBefore);
    EXPECT_TRUE(Contents(m_install) == before);
    // Contents shows a link to a folder and a real folder alike as "<folder>", so the comparison
    // above would miss a replaced link.
    EXPECT_TRUE(fs::is_symlink(m_install / "Setup"));
}

// Rewrites the sizes or names the CAB's file table declares (a CAB file:
// a 36-byte header with the table's offset at 16 and its count at 28; each
// record: size, offset, folder, date, time, attributes, then the name).
void RewriteFileTable(const fs::path& cab, const std::function<void(std::string& name, uint32_t& size)>& change)
{
    std::string bytes = ReadTextFile(cab);
    // Reads little-endian numbers: the bytes 2C 01 with width 2 give 0x012C, which is 300. The
    // cast to unsigned char keeps bytes from 0x80 up from being sign-extended.
    auto number = [&](size_t at, size_t width) {
        uint32_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        return value;
    };
    size_t at = number(16, 4);
    for (uint32_t file = 0, count = number(28, 2); file < count; ++file) {
        // The fixed fields take 4 + 4 + 2 + 2 + 2 + 2 = 16 bytes; the name follows and ends with a
        // zero byte.
        const size_t nameAt = at + 16;
        std::string name = bytes.substr(nameAt, bytes.find('\0', nameAt) - nameAt);
        uint32_t size = number(at, 4);
        const size_t length = name.size();
        change(name, size);
        // A name of another length would shift the later records and the data behind them, so a
        // change may only swap characters, as from "f00002" to "f00001".
        ASSERT_EQ(name.size(), length);
        for (size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(size >> (8 * i));
        bytes.replace(nameAt, length, name);
        // A record at 44 named "f00001" is followed by the next one at 44 + 16 + 6 + 1 = 67.
        at = nameAt + length + 1;
    }
    WriteTextFile(cab, bytes);
}

// Only the declared table is falsified; the packed data stay small. Each case must be refused with
// its own message and leave the install folder unchanged.
TEST_F(CabInstallRecoveryTest, ExtractionIsBoundedByTheDeclaredSizesAndTheFreeSpace)
{
    struct Case {
        const char* what;
        std::function<void(std::string&, uint32_t&)> change;
        const char* error;
    };
    const Case cases[] = {
        // 300 entries of 4 GiB each, about 1.2 TiB, compressed into a few KiB.
        {"sizes beyond the disk",
         [](std::string& name, uint32_t& size) {
             // The manifest keeps its true size, so that this case does not run into the manifest
             // limit tested next.
             if (name != kManifestEntryName) size = 0xFFFFFFFF;
         },
         "not enough free space"},
        {"a manifest of 2 MiB",
         [](std::string& name, uint32_t& size) {
             if (name == kManifestEntryName) size = 2 << 20;
         },
         "manifest is larger than"},
        {"an entry named twice",
         [](std::string& name, uint32_t&) {
             if (name == "f00002") name = "f00001";
         },
         "f00001"},
    };
    for (int i = 0; i < 300; ++i)
        WriteTextFile(m_program / ("Data/" + std::to_string(i) + ".txt"), "small");
    fs::create_directories(m_install);
    WriteTextFile(m_install / "kept.txt", "kept");
    const auto before = Contents(m_install);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Packed afresh for each case, because RewriteFileTable changes the CAB in place and the
        // changes would add up.
        ASSERT_EQ(Pack(m_games.string()).m_exitCode, 0);
        RewriteFileTable(m_cab, c.change);
        std::string error;
        // Called directly instead of through cabinstall, which gives the test the error text
        // itself.
        EXPECT_FALSE(InstallCabinet({m_cab.string(), m_install.string(), false}, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(Contents(m_install), before);
    }
}

} // namespace
