// A program folder packed by mkcab and installed by cabinstall at 128 dpi:
// the variants for the screen stay under their base names, the registry
// values and the shortcut are written; without the probe everything is put
// back as it was. Installed modes are 0755 or 0644, a missing applications
// folder is made, and an undone installation says why.
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "setup/CabInstaller.h"
#include "setup/CabManifest.h"
#include "setup/InstallHooks.h"
#include "setup/tests/CabInstallFixture.h"

#include <map>
#include <set>

using namespace talvorn;
using namespace talvorn::testing;

namespace {

TEST_F(CabInstallTest, InstallsTheVariantsOfTheScreenWithRegistryValuesAndShortcut)
{
    // The probe goes into the cab here. Every test that passes false, or packs again without
    // Setup/setup, expects the installation to fail.
    MakeProgramFolder(true);
    // The games folder has to exist before the installation, because the setup library refuses to
    // write the shortcut into a missing one, as AnUndoneInstallationSaysWhy shows.
    fs::create_directories(m_games);
    // A games folder ending with "/" still names the start-menu key.
    ASSERT_EQ(Pack(m_games.string() + "/").m_exitCode, 0);
    // cabextract reads the cab independently of cabinstall, so a fault that mkcab and cabinstall
    // shared would still show here; -t tests the entries without writing them.
    ASSERT_EQ(RunProgram("/usr/bin/cabextract", {"-q", "-t", m_cab.string()}).m_exitCode, 0);

    // The installation says nothing: no error of the multilingual interface
    // check, which the program folder's registry knows nothing of.
    CEnvironment screen{{"TALVORN_SCREEN", "240x320@128"}};
    // The shell is there only for 2>&1, so that the check for empty output covers error messages
    // too. cabinstall and its arguments come in as $0 and $@ and are not parsed as shell text, and
    // exec makes the exit code cabinstall's own.
    const CProcessResult installed = RunProgram("/bin/sh",
                                                {"-c", "exec \"$0\" \"$@\" 2>&1", SetupProgram("cabinstall").string(),
                                                 "--target", m_install.string(), m_cab.string()},
                                                true);
    ASSERT_EQ(installed.m_exitCode, 0) << installed.m_output;
    EXPECT_EQ(installed.m_output, "");
    // Without --nodelete a successful installation removes its cab.
    EXPECT_FALSE(fs::exists(m_cab));

    std::set<std::string> top;
    // The iterator does not descend, so the whole Setup folder counts as one name.
    for (const auto& entry : fs::directory_iterator(m_install))
        top.insert(entry.path().filename().string());
    // The set is compared as a whole: a variant left under its own name, such as ZN4.128.png,
    // fails the test just as a missing file does.
    EXPECT_EQ(
        top,
        (std::set<std::string>{"Setup", "talvorn", "libParvelle.so", "libZNTextures.so", "ZN4.png", "registry.txt"}));
    // The screen is pinned to 128 dpi, so the file under the base name has to hold the bytes of
    // the 128 variant.
    EXPECT_EQ(ReadTextFile(m_install / "libParvelle.so"), ReadTextFile(BuiltProgram("lib/libParvelle.128.so")));
    EXPECT_EQ(ReadTextFile(m_install / "libZNTextures.so"), ReadTextFile(BuiltProgram("lib/libZNTextures.128.so")));
    EXPECT_EQ(ReadTextFile(m_install / "ZN4.png"), "picture 128");
    EXPECT_EQ(fs::status(m_install / "Setup/setup").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    CRegistry registry;
    ASSERT_TRUE(registry.Load(Utf8ToWide((m_install / "registry.txt").string())));
    // The value keeps the "/" given to Pack, while the key checked below has plain "Games" in
    // front of the shortcut's name.
    EXPECT_EQ(registry.GetString(kProgramRegistryKey, kGamesFolderValue), Utf8ToWide(m_games.string() + "/"));
    EXPECT_EQ(registry.GetString(L"HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4", L"Default"), L"Quendra 13");
    EXPECT_EQ(
        registry.GetString(L"HKEY_LOCAL_MACHINE\\Security\\Shell\\StartInfo\\Start\\Games\\Talvorn 4.desktop", L"Icon"),
        Utf8ToWide((m_install / "ZN4.png").string()));

    const std::string shortcut = ReadTextFile(m_games / "Talvorn 4.desktop");
    // The path in the Exec line is quoted, and the newline in the searched text makes sure that
    // nothing follows the closing quote.
    EXPECT_NE(shortcut.find("Exec=\"" + (m_install / "talvorn").string() + "\"\n"), std::string::npos) << shortcut;
}

TEST_F(CabInstallTest, WithoutTheProbeEverythingIsPutBack)
{
    MakeProgramFolder(false);
    fs::create_directories(m_games);
    ASSERT_EQ(Pack(m_games.string()).m_exitCode, 0);
    // The old state has a library and a registry that the installation replaces, and a further
    // file in Setup. The rollback must therefore restore old contents, not just delete what it
    // added.
    WriteTextFile(m_install / "libParvelle.so", "the installed library");
    WriteTextFile(m_install / "Setup/setup.old", "kept");
    WriteTextFile(m_install / "registry.txt", "[HKEY_LOCAL_MACHINE\\Old]\n\"Value\"=\"1\"\n");
    // The snapshot is taken after the three writes and before the installation, as it is the state
    // the rollback has to reach.
    const auto before = Contents(m_install);

    const CProcessResult result = Install();
    // The exit code is optional and is empty for a child that was killed at the time-out, so it is
    // checked before it is dereferenced.
    ASSERT_TRUE(result.m_exitCode);
    EXPECT_NE(*result.m_exitCode, 0);
    EXPECT_EQ(Contents(m_install), before);
    // The cab stays although --nodelete was not given: deleting it belongs to success.
    EXPECT_TRUE(fs::exists(m_cab));
    EXPECT_TRUE(fs::is_empty(m_games));
}

TEST_F(CabInstallTest, AFailedInstallationIntoANewFolderLeavesNoFolder)
{
    MakeProgramFolder(false);
    ASSERT_EQ(Pack(m_games.string()).m_exitCode, 0);
    const CProcessResult result = Install({"--nodelete"});
    // A missing exit code counts as 0 here and so fails the check; a killed installer does not
    // pass for one that reported its failure.
    EXPECT_NE(result.m_exitCode.value_or(0), 0);
    // The install folder is new, so the rollback has to remove the folder itself and not only its
    // contents.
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

TEST_F(CabInstallTest, FilesAreInstalledWithMode0755Or0644)
{
    MakeProgramFolder(true);
    fs::create_directories(m_games);
    // The modes are changed before packing, since the cab is made from this folder. 0777 has to
    // lose the write bits of group and others, 0666 likewise, and 0700 has to gain read and
    // execute for them.
    fs::permissions(m_program / "talvorn", fs::perms::all);      // 0777
    fs::permissions(m_program / "ZN4.128.png", fs::perms(0666)); // world-writable
    fs::permissions(m_program / "Setup/setup", fs::perms(0700));
    ASSERT_EQ(Pack(m_games.string()).m_exitCode, 0);
    ASSERT_EQ(Install().m_exitCode, 0);
    EXPECT_EQ(fs::status(m_install / "talvorn").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(m_install / "ZN4.png").permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(m_install / "Setup/setup").permissions(), fs::perms(0755));
}

// The shortcut's folder is the XDG applications folder, made (0700) when a
// new account has none; a failed installation takes it away again.
TEST_F(CabInstallTest, AMissingApplicationsFolderIsCreated)
{
    struct Case {
        const char* what;
        std::string dataHome; // the value of XDG_DATA_HOME
        fs::path applications;
    };
    const fs::path home = m_temp / "home";
    // An empty or relative XDG_DATA_HOME is ignored and the folder below HOME is used instead, so
    // both cases expect the same path.
    const Case cases[] = {
        {"set", (m_temp / "data").string(), m_temp / "data/applications"},
        {"empty", "", home / ".local/share/applications"},
        {"relative", "relative/data", home / ".local/share/applications"},
    };
    MakeProgramFolder(true);
    // Without a games folder in the cab the shortcut goes to the applications folder.
    ASSERT_EQ(Pack(std::nullopt, m_cab).m_exitCode, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnvironment environment{{"HOME", home.string()}, {"XDG_DATA_HOME", c.dataHome}};
        // The previous case left folders below home and an installation behind; both go, so that
        // each case starts as a new account.
        fs::remove_all(home);
        fs::remove_all(m_install);
        // The cab is packed once for all three cases, so the installer must not delete it.
        const CProcessResult result = Install({"--nodelete"});
        ASSERT_EQ(result.m_exitCode, 0);
        EXPECT_TRUE(fs::exists(c.applications / "Talvorn 4.desktop"));
        EXPECT_EQ(fs::status(c.applications).permissions(), fs::perms(0700));
        fs::remove_all(c.applications);
    }

    // Packing again without the probe gives a cab whose installation fails after the same start.
    fs::remove(m_program / "Setup/setup");
    ASSERT_EQ(Pack(std::nullopt, m_cab).m_exitCode, 0);
    CEnvironment environment{{"HOME", home.string()}, {"XDG_DATA_HOME", (m_temp / "fresh/data").string()}};
    fs::remove_all(m_install);
    EXPECT_EQ(Install({"--nodelete"}).m_exitCode, 1);
    // The check is for the topmost new folder: the rollback removes fresh and data as well, not
    // just the applications folder in them.
    EXPECT_FALSE(fs::exists(m_temp / "fresh"));
}

TEST_F(CabInstallTest, AnUndoneInstallationSaysWhy)
{
    MakeProgramFolder(true);
    const fs::path missing = m_temp / "nowhere/Games";
    ASSERT_EQ(Pack(missing.string()).m_exitCode, 0);
    // The probe is present and the screen is pinned, so the selection of variants succeeds and the
    // missing games folder is the reason left for the failure.
    CEnvironment screen{{"TALVORN_SCREEN", "240x320@128"}};
    std::string error;
    // The installer is called within the test process, which gives access to its error text.
    EXPECT_FALSE(InstallCabinet({m_cab.string(), m_install.string(), false}, error));
    // The message joins two parts: what the installer reports, and the reason it took from the
    // setup library.
    EXPECT_NE(error.find("the setup library undid the installation: cannot write the shortcut"), std::string::npos)
        << error;
    EXPECT_NE(error.find(missing.string() + " does not exist"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(m_install));
}

TEST(CabManifest, RefusesDestinationsOutsideTheInstallFolder)
{
    // Destinations must be relative, with "/" between plain names. "a/../../b" is the subtle one:
    // the first ".." cancels a and the second leaves the folder. Empty parts, "." and backslashes
    // are refused too, even where they would stay inside.
    for (const char* destination : {"../evil", "/etc/passwd", "a/../../b", "a//b", "./a", "a\\b", "", "a/"}) {
        CCabManifest manifest;
        manifest.m_files.push_back({"f00001", destination, 0644});
        std::string error;
        EXPECT_FALSE(CCabManifest::Parse(manifest.Write(), error)) << destination;
    }
    // The name of an entry in the cab is held to a single plain name, so even "a/b" is refused.
    for (const char* entry : {"../f", ".hidden", "a/b"}) {
        CCabManifest manifest;
        manifest.m_files.push_back({entry, "ok", 0644});
        std::string error;
        EXPECT_FALSE(CCabManifest::Parse(manifest.Write(), error)) << entry;
    }
    // Fields are separated by tabs and the mode is octal. Everything after the line "registry" is
    // registry text, kept as it stands: %InstallDir% is still unexpanded after Parse.
    const std::string text = "TalvornCab 1\nsetup\tSetup/libSetup.so\nfile\t4755\tf00001\tSetup/libSetup.so\n"
                             "registry\n[HKEY_LOCAL_MACHINE\\A]\n\"B\"=\"%InstallDir%\"\n";
    std::string error;
    const auto parsed = CCabManifest::Parse(text, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->m_files[0].m_mode, 0755u); // set-id bits never installed
    // Two results are possible in this table: 0755 where the owner's execute bit is set, 0644
    // where it is not. So 0100 gives 0755 and even 0 gives a readable 0644.
    for (const auto& [mode, installed] : std::map<unsigned, unsigned>{{07777, 0755},
                                                                      {04755, 0755},
                                                                      {0777, 0755},
                                                                      {0100, 0755},
                                                                      {0666, 0644},
                                                                      {0600, 0644},
                                                                      {0, 0644}})
        EXPECT_EQ(InstalledFileMode(mode), installed) << std::oct << mode;
    EXPECT_EQ(parsed->m_setupLibrary, "Setup/libSetup.so");
    EXPECT_EQ(parsed->m_registryText, "[HKEY_LOCAL_MACHINE\\A]\n\"B\"=\"%InstallDir%\"\n");
    // What Write makes of a parsed manifest must be readable by Parse again.
    EXPECT_EQ(CCabManifest::Parse(parsed->Write(), error)->m_files[0].m_destination, "Setup/libSetup.so");
}

} // namespace
