/*
 * Passes a CAIKernel's settings through a CSettingsStore and checks what comes back: one kernel
 * saves, another loads, and getters or a second save show what arrived. The fixture provides the
 * message queue, the registry, a temporary folder with an openable book and a scripted engine
 * whose log can be counted. Where a search is involved, the script goes out with Command first,
 * then the kernel starts, and the test waits for a log line before it goes on. A kernel that got a
 * game is detached from it again before the game goes out of scope.
 */
#include "engineplay/AIKernel.h"

#include "core/chess/Game.h"
#include "core/chess/MoveNode.h"
#include "core/chess/MoveTimeAnnotation.h"
#include "core/util/SettingsStore.h"
#include "databases/FileFormats.h"
#include "databases/books/OpeningBook.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace aikernel_settings_test {

using namespace talvorn;
using namespace talvorn::enginetest;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

// The empty wide literal joins with the narrow literal of the macro, which makes the whole path a
// wide string.
const std::wstring kFakePath = L"" FAKE_ENGINE_PATH;

class AIKernelSettingsTest : public ::testing::Test {
protected:
    // The format table is cleared before it is filled, so the tests don't depend on what was
    // registered earlier. The process id in the folder name keeps parallel runs apart, and
    // remove_all clears leftovers of an earlier process that had the same id.
    AIKernelSettingsTest()
    {
        ClearFileFormats();
        RegisterFileFormats();
        m_folder = fs::temp_directory_path() / ("talvorn-kernel-settings-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // A Polyglot book without entries opens like any other.
        std::ofstream(m_folder / "book.bin", std::ios::binary).flush();
        m_bookPath = (m_folder / "book.bin").wstring();
    }
    // Kernels are locals of the test bodies and are gone by now; m_engine, a member, still exists
    // and can take the command.
    ~AIKernelSettingsTest() override
    {
        m_engine.Command("release");
        ClearFileFormats();
        fs::remove_all(m_folder);
    }
    int CountInLog(const std::string& text) const { return m_engine.Count(text); }

    FakeEngine m_engine;
    CMessageQueue m_queue;
    fs::path m_folder;
    std::wstring m_bookPath;
    CRegistry m_registry;
};

// Three kernels in a chain: the first is set by hand and saved, the second loads that and saves
// again, and the third loads what the second saved under a different program folder.
TEST_F(AIKernelSettingsTest, SavedSettingsLoadBack)
{
    CAIKernel saved(m_queue);
    saved.SelectEngine(kFakePath);
    ASSERT_TRUE(saved.SetBook(m_bookPath, kBookModeRandom));
    CTimeControl control;
    control.Add({300000, 2000, 40});
    saved.SetLevel(CAIMode::Control(control));
    saved.SetMultiPV(3);
    saved.SetPonder(false);
    saved.SetLockEngine(true);
    saved.SetThreatMode(true);
    saved.SetStrengthLimit(true, 1800);
    saved.SetCoachEnabled(false);
    CSettingsStore store;
    saved.SaveSettings(store);
    // The test's engine lies in its program folder: kept relative to it.
    const std::wstring savedEngine = store.GetString(L"AIKernel:EnginePath");
    EXPECT_NE(savedEngine.front(), L'/');
    EXPECT_EQ(ResolveProgramFolderPath(savedEngine), kFakePath);
    // With -1 as fallback a missing key fails the check; a fallback of 0 would hide a missing
    // Analysis key on the next line.
    EXPECT_EQ(store.GetInt(L"AIKernel:BookMode", -1), kBookModeRandom);
    EXPECT_EQ(store.GetInt(L"AIKernel:Analysis", -1), 0);

    CGame game;
    CAIKernel loaded(m_queue);
    // Attached before loading, because the loaded time control must also reach the header of the
    // game the kernel holds.
    loaded.AttachGame(&game);
    EXPECT_TRUE(loaded.LoadSettings(store, m_registry));
    EXPECT_TRUE(loaded.GetLevel() == CAIMode::Control(control));
    EXPECT_EQ(game.Header().m_timeControl, control);
    EXPECT_EQ(loaded.GetMultiPV(), 3);
    EXPECT_TRUE(loaded.IsEngineLocked());
    EXPECT_TRUE(loaded.IsThreatMode());
    EXPECT_FALSE(loaded.GetBlunderAlert().IsEnabled());
    ASSERT_TRUE(loaded.GetEngine().IsLoaded());
    EXPECT_EQ(loaded.GetEngine().GetPath(), kFakePath);
    ASSERT_NE(loaded.GetBook(), nullptr);
    EXPECT_EQ(loaded.GetBook()->GetPath(), m_bookPath);
    EXPECT_EQ(loaded.GetBook()->GetBookMode(), kBookModeRandom);

    // Ponder and the strength limit are checked by their raw keys in a second save, which shows
    // that they were loaded and are written again.
    CSettingsStore again;
    loaded.SaveSettings(again);
    EXPECT_EQ(again.GetInt(L"AIKernel:Ponder", -1), 0);
    EXPECT_EQ(again.GetInt(L"AIKernel:LimitElo", -1), 1);
    EXPECT_EQ(again.GetInt(L"AIKernel:SimulatedElo", -1), 1800);
    EXPECT_EQ(again.GetInt(L"Tutor:Enabled", -1), 0);
    loaded.AttachGame(nullptr);

    // A book of the program folder is kept relative to it, and found again
    // where the folder now is.
    SetProgramFolderOverride(m_folder.wstring());
    CSettingsStore relative;
    loaded.SaveSettings(relative);
    EXPECT_EQ(relative.GetString(L"AIKernel:BookPath"), L"book.bin");
    // The engine lies outside the overriding folder, so its path is stored in full, unlike the
    // book's.
    EXPECT_EQ(relative.GetString(L"AIKernel:EnginePath"), kFakePath);
    CAIKernel moved(m_queue);
    EXPECT_TRUE(moved.LoadSettings(relative, m_registry));
    ASSERT_NE(moved.GetBook(), nullptr);
    EXPECT_EQ(moved.GetBook()->GetPath(), m_bookPath);
    // The override is set by a free function and does not end with the fixture, so the test takes
    // it back itself.
    SetProgramFolderOverride(L"");
}

TEST_F(AIKernelSettingsTest, ATimeControlTheStoredMoveTimesContradictDropsThem)
{
    CTimeControl control;
    control.Add({60000, 0, 40});
    CSettingsStore store;
    const std::vector<uint8_t> blob = CAIMode::Control(control).ToBlob();
    store.SetBlob(L"AIKernel:AIMode", blob.data(), blob.size());
    // The stored period is 60000 ms. With 30000 used, 30000 remain and the move time stays; with
    // 70000 the clock would stand at -10000 and the move time goes. The control itself reaches the
    // header in both rounds.
    for (const int used : {30000, 70000}) {
        SCOPED_TRACE(used);
        CGame game;
        // Files and ranks count from 0 here, so this is e2 to e4.
        game.EnterMove(ChessMove(SquareOf(4, 1), SquareOf(4, 3)));
        CMoveTimeAnnotation time;
        time.m_value = used;
        game.GetCurrentMove().m_annotations.Add(time.Clone());
        CAIKernel kernel(m_queue);
        kernel.AttachGame(&game);
        kernel.LoadSettings(store, m_registry);
        EXPECT_EQ(game.Header().m_timeControl, control);
        // 70 s of a 60 s period leaves White's clock below zero.
        EXPECT_EQ(game.GetCurrentMove().m_annotations.Find(AnnotationMoveTime) != nullptr, used < 60000);
        kernel.AttachGame(nullptr);
    }
}

TEST_F(AIKernelSettingsTest, WithoutAStoredEngineTheInstalledDefaultLoads)
{
    std::string path(kFakePath.begin(), kFakePath.end());
    // The unnamed value of the upper key names the default engine; the subkey of that name holds
    // the path in its own unnamed value.
    m_registry.LoadFromText("[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4]\n@=\"Fake\"\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Fake]\n@=\"" +
                            path + "\"\n");
    CAIKernel kernel(m_queue);
    EXPECT_TRUE(kernel.LoadSettings(CSettingsStore(), m_registry));
    ASSERT_TRUE(kernel.GetEngine().IsLoaded());
    EXPECT_EQ(kernel.GetEngine().GetPath(), kFakePath);
    EXPECT_EQ(kernel.GetBook(), nullptr);
    EXPECT_TRUE(kernel.GetLevel() == CAIMode());

    // A stored engine that cannot be loaded is reported; the rest loads.
    CSettingsStore store;
    // The registry still offers a working default, so the false result below shows that a failing
    // stored engine is reported even then.
    store.SetString(L"AIKernel:EngineName", L"Gone");
    store.SetString(L"AIKernel:EnginePath", (m_folder / "libgone.so").wstring());
    store.SetInt(L"AIKernel:MultiPV", 2);
    std::wstring error;
    CAIKernel other(m_queue);
    EXPECT_FALSE(other.LoadSettings(store, m_registry, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(other.GetMultiPV(), 2);
}

TEST_F(AIKernelSettingsTest, UnchangedEngineSettingsDoNotStopASearch)
{
    CGame game;
    CAIKernel kernel(m_queue);
    kernel.SelectEngine(kFakePath);
    kernel.GetEngine().SetWaitTimeout(5s);
    kernel.AttachGame(&game);
    CSettingsStore store;
    store.SetInt(L"Engine:Hash", 2);
    kernel.ApplyEngineSettings(store);
    EXPECT_EQ(CountInLog("Hash=2"), 1);

    m_engine.Command("go started|waitstop|best e2e4");
    kernel.StartEngineMove();
    // The script holds the search until it is stopped, so once this line is logged the kernel is
    // surely thinking when the settings are applied again.
    ASSERT_TRUE(m_engine.WaitForLog("GoA movetime 5000"));
    kernel.ApplyEngineSettings(store);
    EXPECT_EQ(kernel.GetState(), CAIKernel::kThinking);
    EXPECT_EQ(CountInLog("StopEngine"), 0);

    // 4 differs from the 2 already sent, so now the search has to stop, once, before the option
    // goes out.
    store.SetInt(L"Engine:Hash", 4);
    kernel.ApplyEngineSettings(store);
    EXPECT_EQ(kernel.GetState(), CAIKernel::kIdle);
    EXPECT_EQ(CountInLog("StopEngine"), 1);
    EXPECT_EQ(CountInLog("Hash=4"), 1);
    kernel.AttachGame(nullptr);
}

TEST_F(AIKernelSettingsTest, ABookThatCannotBeOpenedKeepsThePreviousOne)
{
    CAIKernel kernel(m_queue);
    ASSERT_TRUE(kernel.SetBook(m_bookPath, kBookModeBestMove));
    // Kept as a plain pointer to compare identity: an equal path alone would not show that the
    // book was not reopened.
    const COpeningBook* first = kernel.GetBook().get();
    // The same path is not opened again; only the mode changes.
    ASSERT_TRUE(kernel.SetBook(m_bookPath, kBookModeGambit));
    EXPECT_EQ(kernel.GetBook().get(), first);
    EXPECT_EQ(first->GetBookMode(), kBookModeGambit);

    // Neither file exists. The first has the extension of the fixture's book, the second one that
    // belongs to no book used here; both must leave an error text and the old book in place.
    for (const fs::path& bad : {m_folder / "missing.bin", m_folder / "book.unknown"}) {
        std::wstring error;
        EXPECT_FALSE(kernel.SetBook(bad.wstring(), kBookModeBlitz, &error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(kernel.GetBook().get(), first);
    }
}

} // namespace

} // namespace aikernel_settings_test
