// The install hooks in an install folder with the real probe and a registry
// file: the start-menu icon by system version, the multilingual interface
// check, failures that undo the installation, and removal.
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "setup/InstallHooks.h"
#include "setup/tests/SetupTestSupport.h"

#include <dlfcn.h>

using namespace talvorn;
using namespace talvorn::testing;

namespace {

// The last two parts are the name of the games folder and the file name of the shortcut, so this
// key has to change together with m_games.
const std::wstring kIconKeyOfGames = L"HKEY_LOCAL_MACHINE\\Security\\Shell\\StartInfo\\Start\\Games\\Talvorn 4.desktop";

// One call of the message callback, kept so that a test can check the order and the wording
// afterwards.
struct Message {
    InstallMessage kind;
    std::wstring text;
};

class InstallHooksTest : public ::testing::Test {
protected:
    // The state set up here lets InstallExit succeed without a message: probe, games folder, a
    // version that gets the icon, and the multilingual interface enabled. Each test then changes
    // the one part it is about.
    void SetUp() override
    {
        CopyInto(SetupProgram("setup"), m_folder.Path() / "Setup/setup");
        fs::create_directories(m_games);
        WriteRegistry(5, 2, L".5.2", 1);
    }

    // Builds the registry from nothing instead of loading the file, so that an icon entry from an
    // earlier run is gone; the cases that expect no icon depend on this. Without a value for mui
    // the entry is left out altogether, which is not the same as 0.
    void WriteRegistry(uint32_t major, uint32_t minor, const std::wstring& aku, std::optional<uint32_t> mui)
    {
        CRegistry registry;
        registry.SetString(kProgramRegistryKey, kGamesFolderValue, Utf8ToWide(m_games.string()) + L"/");
        registry.SetDword(kVersionsKey, kOsMajorValue, major);
        registry.SetDword(kVersionsKey, kOsMinorValue, minor);
        registry.SetString(kVersionsKey, kAkuValue, aku);
        if (mui) registry.SetDword(kMuiKey, kMuiEnableValue, *mui);
        registry.Save(RegistryPath());
    }

    std::wstring RegistryPath() const { return Utf8ToWide((m_folder / "registry.txt").string()); }

    // Loads the file anew at each call, so a test sees what the hooks saved and not an older copy.
    std::unique_ptr<CRegistry> Registry() const
    {
        auto registry = std::make_unique<CRegistry>();
        registry->Load(RegistryPath());
        return registry;
    }

    // Makes hooks whose callback records each message and gives the same answer to all of them.
    // The callback keeps a pointer to the fixture, so the hooks must not outlive the test.
    CInstallHooks Hooks(bool answer = false)
    {
        return CInstallHooks(
            m_folder.Path().string(),
            [this, answer](InstallMessage kind, const std::wstring& text, const std::wstring& caption) {
                EXPECT_EQ(caption, L"MUI Test");
                m_messages.push_back({kind, text});
                return answer;
            });
    }

    // Declared first because m_games is built from it, and members are initialised in the order of
    // their declaration.
    CTempFolder m_folder;
    fs::path m_games = m_folder / "Games";
    std::vector<Message> m_messages;
    // Pins the resolution that the probe reports, so the tests need no display.
    CEnvironment m_screen{{"TALVORN_SCREEN", "240x320@128"}};
};

TEST_F(InstallHooksTest, StartMenuIconOnlyFromVersionSixPointFive)
{
    struct Case {
        uint32_t major, minor;
        const wchar_t* aku;
        bool icon;
    };
    // The icon needs system version 5.2 and an AKU of 5 or more, with or without the leading dot:
    // ".5.2" and "5.0" pass, ".4.9" and an empty value do not. 6.0 gets no icon either, so a
    // higher major number alone is not enough. The shortcut is written in every case.
    for (const Case& c : {Case{5, 2, L".5.2", true}, Case{5, 2, L"5.0", true}, Case{5, 1, L".5.2", false},
                          Case{5, 2, L".4.9", false}, Case{5, 2, L"", false}, Case{6, 0, L".5", false}}) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + " " + WideToUtf8(c.aku));
        WriteRegistry(c.major, c.minor, c.aku, 1);
        ASSERT_EQ(Hooks().InstallExit(), 0);
        EXPECT_EQ(Registry()->GetString(kIconKeyOfGames, L"Icon").has_value(), c.icon);
        EXPECT_TRUE(fs::exists(m_games / "Talvorn 4.desktop"));
    }
}

TEST_F(InstallHooksTest, MultilingualInterfaceIsOfferedOnlyWhenDisabled)
{
    // A yes is ready, yet no message may arrive, because SetUp has enabled the interface.
    ASSERT_EQ(Hooks(true).InstallExit(), 0);
    EXPECT_TRUE(m_messages.empty()); // enabled: nothing asked

    WriteRegistry(5, 2, L".5.2", 0);
    ASSERT_EQ(Hooks(false).InstallExit(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].kind, InstallMessage::Question);
    EXPECT_EQ(m_messages[0].text, L"MUI is disabled.\nEnable?");
    // After a no the value stays 0, which is why the next run asks again without a new registry.
    EXPECT_EQ(Registry()->GetDword(kMuiKey, kMuiEnableValue), 0u);

    m_messages.clear();
    ASSERT_EQ(Hooks(true).InstallExit(), 0);
    // A yes gives two messages, the question and then the notice of the restart.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1].kind, InstallMessage::Information);
    EXPECT_EQ(m_messages[1].text, L"MUI was updated.\nRestart the device after the installation.");
    EXPECT_EQ(Registry()->GetDword(kMuiKey, kMuiEnableValue), 1u);

    m_messages.clear();
    WriteRegistry(5, 2, L".5.2", std::nullopt);
    ASSERT_EQ(Hooks(true).InstallExit(), 0); // an unreadable value does not undo the installation
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].kind, InstallMessage::Error);
    EXPECT_EQ(m_messages[0].text, L"Unknown Error.");
}

TEST_F(InstallHooksTest, MissingProbeOrGamesFolderUndoesTheInstallationAndSaysWhy)
{
    // Only this one value is taken out of a valid registry, so the failure can have no other
    // cause.
    const auto registry = Registry();
    registry->DeleteValue(kProgramRegistryKey, kGamesFolderValue);
    registry->Save(RegistryPath());
    CInstallHooks noGames = Hooks();
    EXPECT_EQ(noGames.InstallExit(), 1);
    EXPECT_EQ(noGames.LastError(), "the registry names no games folder for the shortcut");

    fs::remove_all(m_games);
    // The registry names the games folder again, but the folder itself is gone.
    WriteRegistry(5, 2, L".5.2", 1);
    CInstallHooks missingGames = Hooks();
    EXPECT_EQ(missingGames.InstallExit(), 1);
    EXPECT_NE(missingGames.LastError().find("the folder " + m_games.string() + " does not exist"), std::string::npos)
        << missingGames.LastError();

    // The games folder is back, so the probe is now the only thing missing.
    fs::create_directories(m_games);
    fs::remove(m_folder.Path() / "Setup/setup");
    WriteTextFile(m_folder / "libParvelle.128.so", "variant");
    CInstallHooks noProbe = Hooks();
    EXPECT_EQ(noProbe.InstallExit(), 1);
    EXPECT_NE(noProbe.LastError().find("probe"), std::string::npos) << noProbe.LastError();
    EXPECT_TRUE(fs::exists(m_folder / "libParvelle.128.so")); // nothing selected without a resolution
    // The games folder exists here, so without the probe no shortcut may remain in it.
    EXPECT_FALSE(fs::exists(m_games / "Talvorn 4.desktop"));
}

TEST_F(InstallHooksTest, RemovalDeletesShortcutAndIconEntry)
{
    ASSERT_EQ(Hooks().InstallExit(), 0);
    // Makes sure that the entry was there, or its absence at the end would prove nothing.
    ASSERT_TRUE(Registry()->KeyExists(kIconKeyOfGames));
    // One object carries out both steps of the removal, in the order an installer calls them: the
    // shortcut is gone after UninstallInit, the icon entry after UninstallExit.
    CInstallHooks hooks = Hooks();
    EXPECT_EQ(hooks.UninstallInit(), 0);
    EXPECT_FALSE(fs::exists(m_games / "Talvorn 4.desktop"));
    EXPECT_EQ(hooks.UninstallExit(), 0);
    EXPECT_FALSE(Registry()->KeyExists(kIconKeyOfGames));
}

// A global, since the library takes a plain function pointer, which cannot carry any state of the
// test.
int g_questions = 0;
// Counts only messages of kind 0 with exactly this text. It returns 0 whatever the message is.
int CountQuestions(int kind, const char* text, const char*)
{
    if (kind == 0 && std::string(text) == "MUI is disabled.\nEnable?") ++g_questions;
    return 0;
}

TEST_F(InstallHooksTest, TheSetupLibraryExportsTheHooks)
{
    // The interface is disabled so that the library has a question to ask; the count below shows
    // that the callback was reached.
    WriteRegistry(5, 2, L".5.2", 0);
    // RTLD_NOW makes an unresolved symbol fail at this line instead of at a later call, and
    // RTLD_LOCAL keeps the library's symbols out of the lookup for other libraries.
    void* library = dlopen(SetupProgram("libSetup.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using SetCallback = void (*)(int (*)(int, const char*, const char*));
    using InstallExit = int (*)(void*, const char*, unsigned, unsigned, unsigned, unsigned, unsigned);
    using UninstallInit = int (*)(void*, const char*);
    using UninstallExit = int (*)(void*);
    // The lookup is by plain names and the casts are unchecked, so the signatures above must be
    // changed together with those of the library.
    const auto setCallback = reinterpret_cast<SetCallback>(dlsym(library, "Install_SetMessageCallback"));
    const auto installExit = reinterpret_cast<InstallExit>(dlsym(library, "Install_Exit"));
    const auto uninstallInit = reinterpret_cast<UninstallInit>(dlsym(library, "Uninstall_Init"));
    const auto uninstallExit = reinterpret_cast<UninstallExit>(dlsym(library, "Uninstall_Exit"));
    const auto lastError = reinterpret_cast<const char* (*)()>(dlsym(library, "Install_GetLastError"));
    // Install_Init is only looked up, not called.
    ASSERT_TRUE(setCallback && installExit && uninstallInit && uninstallExit && lastError &&
                dlsym(library, "Install_Init"));

    setCallback(CountQuestions);
    EXPECT_EQ(installExit(nullptr, m_folder.Path().c_str(), 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(g_questions, 1);
    EXPECT_STREQ(lastError(), "");
    // Uninstall_Exit receives no folder, so Uninstall_Init, which does, is called first.
    EXPECT_EQ(uninstallInit(nullptr, m_folder.Path().c_str()), 0);
    EXPECT_EQ(uninstallExit(nullptr), 0);
    EXPECT_FALSE(Registry()->KeyExists(kIconKeyOfGames));
    // Taken back before the library is closed, so that it keeps no pointer into the test.
    setCallback(nullptr);
    dlclose(library);
}

} // namespace
