// A program folder packed by mkcab and installed by cabinstall at 128 dpi:
// the variants for the screen stay under their base names, the registry
// values and the shortcut are written; without the probe everything is put
// back as it was.
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "setup/CabManifest.h"
#include "setup/InstallHooks.h"
#include "setup/tests/SetupTestSupport.h"

#include <map>
#include <set>

using namespace talvorn;
using namespace talvorn::testing;

namespace {

const char* const kResolutions[] = {"096", "128", "192"};

class CabInstallTest : public ::testing::Test {
protected:
    // A program folder with the resource libraries and a picture in three
    // resolutions, the setup library and (unless left out) the probe.
    void MakeProgramFolder(bool withProbe)
    {
        CopyInto(SetupProgram("libSetup.so"), m_program / "Setup/libSetup.so");
        if (withProbe) CopyInto(SetupProgram("setup"), m_program / "Setup/setup");
        for (const std::string dpi : kResolutions) {
            CopyInto(BuiltProgram("lib/libParvelle." + dpi + ".so"), m_program / ("libParvelle." + dpi + ".so"));
            CopyInto(BuiltProgram("lib/libZNTextures." + dpi + ".so"), m_program / ("libZNTextures." + dpi + ".so"));
            WriteTextFile(m_program / ("ZN4." + dpi + ".png"), "picture " + dpi);
        }
        CopyInto(FakeProgram(), m_program / "talvorn");
        WriteTextFile(m_program / "registry.txt",
                      "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4]\n"
                      "\"Default\"=\"Quendra 13\"\n"
                      "[HKEY_LOCAL_MACHINE\\MUI]\n\"Enable\"=dword:00000001\n");
    }

    CProcessResult Pack(const std::string& gamesFolder)
    {
        return RunProgram(BuiltProgram("bin/mkcab"),
                          {m_program.string(), m_cab.string(), "--games-folder", gamesFolder});
    }

    CProcessResult Install(std::vector<std::string> options = {})
    {
        CEnvironment screen{{"TALVORN_SCREEN", "240x320@128"}};
        options.insert(options.end(), {"--target", m_install.string(), m_cab.string()});
        return RunProgram(SetupProgram("cabinstall"), options);
    }

    // Every file below the folder with its contents.
    static std::map<std::string, std::string> Contents(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files[entry.path().lexically_relative(folder).string()] =
                entry.is_regular_file() ? ReadTextFile(entry.path()) : "<folder>";
        return files;
    }

    CTempFolder m_temp;
    fs::path m_program = m_temp / "program";
    fs::path m_install = m_temp / "installed";
    fs::path m_games = m_temp / "Games";
    fs::path m_cab = m_temp / "talvorn.cab";
};

TEST_F(CabInstallTest, InstallsTheVariantsOfTheScreenWithRegistryValuesAndShortcut)
{
    MakeProgramFolder(true);
    fs::create_directories(m_games);
    // A games folder ending with "/" still names the start-menu key.
    ASSERT_EQ(Pack(m_games.string() + "/").m_exitCode, 0);
    ASSERT_EQ(RunProgram("/usr/bin/cabextract", {"-q", "-t", m_cab.string()}).m_exitCode, 0);

    ASSERT_EQ(Install().m_exitCode, 0);
    EXPECT_FALSE(fs::exists(m_cab));

    std::set<std::string> top;
    for (const auto& entry : fs::directory_iterator(m_install))
        top.insert(entry.path().filename().string());
    EXPECT_EQ(
        top,
        (std::set<std::string>{"Setup", "talvorn", "libParvelle.so", "libZNTextures.so", "ZN4.png", "registry.txt"}));
    EXPECT_EQ(ReadTextFile(m_install / "libParvelle.so"), ReadTextFile(BuiltProgram("lib/libParvelle.128.so")));
    EXPECT_EQ(ReadTextFile(m_install / "libZNTextures.so"), ReadTextFile(BuiltProgram("lib/libZNTextures.128.so")));
    EXPECT_EQ(ReadTextFile(m_install / "ZN4.png"), "picture 128");
    EXPECT_EQ(fs::status(m_install / "Setup/setup").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    CRegistry registry;
    ASSERT_TRUE(registry.Load(Utf8ToWide((m_install / "registry.txt").string())));
    EXPECT_EQ(registry.GetString(kProgramRegistryKey, kGamesFolderValue), Utf8ToWide(m_games.string() + "/"));
    EXPECT_EQ(registry.GetString(L"HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4", L"Default"), L"Quendra 13");
    EXPECT_EQ(
        registry.GetString(L"HKEY_LOCAL_MACHINE\\Security\\Shell\\StartInfo\\Start\\Games\\Talvorn 4.desktop", L"Icon"),
        Utf8ToWide((m_install / "ZN4.png").string()));

    const std::string shortcut = ReadTextFile(m_games / "Talvorn 4.desktop");
    EXPECT_NE(shortcut.find("Exec=\"" + (m_install / "talvorn").string() + "\"\n"), std::string::npos) << shortcut;
}

TEST_F(CabInstallTest, WithoutTheProbeEverythingIsPutBack)
{
    MakeProgramFolder(false);
    fs::create_directories(m_games);
    ASSERT_EQ(Pack(m_games.string()).m_exitCode, 0);
    WriteTextFile(m_install / "libParvelle.so", "the installed library");
    WriteTextFile(m_install / "Setup/setup.old", "kept");
    WriteTextFile(m_install / "registry.txt", "[HKEY_LOCAL_MACHINE\\Old]\n\"Value\"=\"1\"\n");
    const auto before = Contents(m_install);

    const CProcessResult result = Install();
    ASSERT_TRUE(result.m_exitCode);
    EXPECT_NE(*result.m_exitCode, 0);
    EXPECT_EQ(Contents(m_install), before);
    EXPECT_TRUE(fs::exists(m_cab));
    EXPECT_TRUE(fs::is_empty(m_games));
}

TEST_F(CabInstallTest, AFailedInstallationIntoANewFolderLeavesNoFolder)
{
    MakeProgramFolder(false);
    ASSERT_EQ(Pack(m_games.string()).m_exitCode, 0);
    const CProcessResult result = Install({"--nodelete"});
    EXPECT_NE(result.m_exitCode.value_or(0), 0);
    EXPECT_FALSE(fs::exists(m_install));
}

TEST_F(CabInstallTest, NodeleteKeepsTheCabOfASuccessfulInstallation)
{
    MakeProgramFolder(true);
    fs::create_directories(m_games);
    ASSERT_EQ(Pack(m_games.string()).m_exitCode, 0);
    ASSERT_EQ(Install({"--nodelete"}).m_exitCode, 0);
    EXPECT_TRUE(fs::exists(m_cab));
    EXPECT_TRUE(fs::exists(m_games / "Talvorn 4.desktop"));
}

TEST(CabManifest, RefusesDestinationsOutsideTheInstallFolder)
{
    for (const char* destination : {"../evil", "/etc/passwd", "a/../../b", "a//b", "./a", "a\\b", "", "a/"}) {
        CCabManifest manifest;
        manifest.m_files.push_back({"f00001", destination, 0644});
        std::string error;
        EXPECT_FALSE(CCabManifest::Parse(manifest.Write(), error)) << destination;
    }
    for (const char* entry : {"../f", ".hidden", "a/b"}) {
        CCabManifest manifest;
        manifest.m_files.push_back({entry, "ok", 0644});
        std::string error;
        EXPECT_FALSE(CCabManifest::Parse(manifest.Write(), error)) << entry;
    }
    const std::string text = "TalvornCab 1\nsetup\tSetup/libSetup.so\nfile\t4755\tf00001\tSetup/libSetup.so\n"
                             "registry\n[HKEY_LOCAL_MACHINE\\A]\n\"B\"=\"%InstallDir%\"\n";
    std::string error;
    const auto parsed = CCabManifest::Parse(text, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->m_files[0].m_mode, 0755u); // set-id bits never installed
    EXPECT_EQ(parsed->m_setupLibrary, "Setup/libSetup.so");
    EXPECT_EQ(parsed->m_registryText, "[HKEY_LOCAL_MACHINE\\A]\n\"B\"=\"%InstallDir%\"\n");
    EXPECT_EQ(CCabManifest::Parse(parsed->Write(), error)->m_files[0].m_destination, "Setup/libSetup.so");
}

} // namespace
