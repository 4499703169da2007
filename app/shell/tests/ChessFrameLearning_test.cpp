/*
 * Closes the frame while a fake engine is loaded and checks whether the engine is stopped, asked
 * to save its learning and set thinking again. The test steers the fake by commands and reads its
 * log of calls to see what happened and in which order. The question about unwritten files goes to
 * ClosingDialogs, which records it and gives the answer the test has set.
 */
#include "app/shell/ChessFrame.h"
#include "app/shell/tests/BoardDrag.h"

#include "TalvornResources.h"
#include "app/FrameDialogs.h"
#include "engineplay/AIMode.h"
#include "engineplay/EngineOption.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "views/ui/BoardWnd.h"
#include "views/ui/WinClock.h"
#include "platform/ui/testing/GuiTest.h"

#include <gtest/gtest.h>

using namespace talvorn;
using talvorn::enginetest::FakeEngine;
using talvorn::testing::PumpUntil;

namespace {

// The squares of the user's first move.
constexpr int kKingsPawn = 4 * 8 + 1, kKingsPawnTwoOn = 4 * 8 + 3;

// Takes the place of the frame's dialogs so that none can open and block the test. Only the
// question about unwritten files has an answer that can be set; the other calls do nothing or
// report that nothing was chosen.
class ClosingDialogs : public IFrameDialogs {
public:
    std::optional<CGameHeader> EditGameData(const CGameHeader&) override { return std::nullopt; }
    void ShowAbout(const CAboutInfo&) override { }
    bool RunOptions(CSettingsStore&, CBmpManager&) override { return false; }
    void ShowHint(CAIGameController&, int) override { }
    std::optional<int> SelectTrainingGame(CGameDatabase&, TrainingKind) override { return std::nullopt; }
    void ShowTrainingStatistics() override { }
    bool CloseDespiteUnwrittenFiles(const std::vector<CUnwrittenFile>& files) override
    {
        m_unwritten.push_back(files);
        return m_closeAnyway;
    }

    // One entry for each time the question was asked, so the outer size counts the questions.
    std::vector<std::vector<CUnwrittenFile>> m_unwritten;
    bool m_closeAnyway = false;
};

// The frame playing against the fake engine, which keeps a learning file and
// thinks until it is stopped.
class ChessFrameLearningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        // The fake must know its option and its way of searching before the frame is made and
        // loads it.
        m_engine.Command("option option name \"Position Learning\" type check default true");
        m_engine.Command("go started|waitstop|best e7e5");
        m_registry.LoadFromText(std::string("[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4]\n@=\"Fake Engine\"\n"
                                            "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Fake Engine]\n@=\"") +
                                FAKE_ENGINE_PATH + "\"\n");
        // A move time this long keeps the search from ending by itself while the test runs.
        const std::vector<uint8_t> level = CAIMode::MoveTime(60000).ToBlob();
        m_settings.SetBlob(L"AIKernel:AIMode", level.data(), level.size());
        m_chain.Add(&resources::Talvorn());
        m_frame = new CChessFrame(m_settings, m_chain, m_registry);
        m_frame->Show();
        m_frame->ApplySettings();
        auto owned = std::make_unique<ClosingDialogs>();
        m_dialogs = owned.get();
        // The frame owns the dialogs from here on; m_dialogs only borrows them and must not be
        // used once the frame is deleted.
        m_frame->m_frameDialogs = std::move(owned);
        talvorn::testing::PumpPending();
    }
    void TearDown() override
    {
        m_engine.Command("release");
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    void Drag(int from, int to) { talvorn::testing::DragOnBoard(*m_frame->PaneAs<CBoardWnd>(Pane::Board), from, to); }
    // The engine has been asked to search `count` times.
    bool SearchesReach(int count)
    {
        return PumpUntil([&] { return m_engine.Count("GoA movetime") >= count; }, std::chrono::seconds(10));
    }

    FakeEngine m_engine;
    CRegistry m_registry;
    CSettingsStore m_settings;
    CResourceChain m_chain;
    CChessFrame* m_frame = nullptr;
    ClosingDialogs* m_dialogs = nullptr;
};

// The engine's save fails while it thinks on its move: the search stops and
// the clock stands for the save, the question names the learning file, and
// going back has the engine think again with its clock running.
TEST_F(ChessFrameLearningTest, ALearningFileThatCannotBeWrittenIsAskedAboutAndGoingBackResumesTheEngine)
{
    CAIKernel& kernel = m_frame->GetGameController().GetKernel();
    ASSERT_TRUE(kernel.GetEngine().IsLoaded());
    Drag(kKingsPawn, kKingsPawnTwoOn);
    ASSERT_TRUE(SearchesReach(1)) << m_engine.Log();
    CWinClock& clock = *m_frame->PaneAs<CWinClock>(Pane::Clock);
    ASSERT_TRUE(clock.IsRunning());

    // From here the fake refuses options, and the save is sent as one, so it fails.
    m_engine.Command("setoption 0");
    // The dialogs answer false, so the frame must stay open.
    EXPECT_FALSE(m_frame->Close());
    const std::string log = m_engine.Log();
    ASSERT_NE(log.find("SetOptionW Save Learning="), std::string::npos) << log;
    // Compares the first place of each call in the log. If the engine was never stopped, find
    // gives npos, the largest value, and the check fails too.
    EXPECT_LT(log.find("StopEngine"), log.find("SetOptionW Save Learning=")) << "saved during the search";
    ASSERT_EQ(m_dialogs->m_unwritten.size(), 1u);
    ASSERT_EQ(m_dialogs->m_unwritten[0].size(), 1u);
    EXPECT_EQ(m_dialogs->m_unwritten[0][0].m_what, L"The engine's learning file");
    // The first search came from the drag, so a count of 2 means a new one began after the refused
    // close.
    EXPECT_TRUE(SearchesReach(2)) << "the engine thinks again on its move";
    EXPECT_EQ(kernel.GetState(), CAIKernel::kThinking);
    EXPECT_TRUE(clock.IsRunning());
    // Still only the user's move: the e7e5 the fake gives when stopped must not be played.
    EXPECT_EQ(m_frame->GetGame().GetCurrentPly(), 1);

    m_dialogs->m_closeAnyway = true;
    EXPECT_TRUE(m_frame->Close());
    // The second close has to ask again, not rely on the earlier answer.
    EXPECT_EQ(m_dialogs->m_unwritten.size(), 2u);
    // The closed frame destroys itself; with the pointer cleared, TearDown does not destroy it a
    // second time.
    m_frame = nullptr;
}

// Learning switched off: the close neither stops the engine nor asks it to save.
TEST_F(ChessFrameLearningTest, AnEngineThatDoesNotLearnIsNotAskedToSave)
{
    // The key belongs to this engine by name, and 0 overrides the default of true that the fake
    // declares.
    m_settings.SetInt(MakeEngineOptionKey(L"Position Learning", L"Fake Engine"), 0);
    m_frame->ApplySettings();
    // Had a save been tried, it would fail and show up as a question about unwritten files as well
    // as in the log.
    m_engine.Command("setoption 0");
    EXPECT_TRUE(m_frame->Close());
    m_frame = nullptr;
    EXPECT_EQ(m_engine.Count("Save Learning"), 0);
    EXPECT_TRUE(m_dialogs->m_unwritten.empty());
}

} // namespace
