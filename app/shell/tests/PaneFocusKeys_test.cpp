// The main window walked by real Tab keys (the display's keyboard: this test
// runs alone) while a lesson plays: Tab reaches every pane the layout shows,
// and inside the media pane each toolbar button that is not greyed and both
// sliders, and comes round from the last to the first without a stop in no
// pane; the pane holding the focus is framed by the focus mark, in the
// theme's selection colour read on the window colour; Space on the focused
// Pause button pauses the lesson. Each key is waited for until the focus has
// moved, so a busy machine only makes the test slower. The engine pane and
// the book pane hand the focus on: Tab reaches the engine's lines and its
// buttons, which Space and Return press, and the book's list.
#include "app/shell/ChessFrame.h"

#include "TalvornResources.h"
#include "app/shell/tests/RealKeysFrame.h"
#include "widgets/ui/tests/FocusMarkRect.h"
#include "mediaplayer/lesson/LessonWriter.h"
#include "platform/Utf8.h"
#include "platform/com/ComRuntime.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/media/LessonScriptMaker.h"
#include "views/ui/DBSBookWin.h"
#include "views/ui/EngineWnd.h"
#include "views/ui/MediaWnd.h"
#include "widgets/ColourContrast.h"
#include "widgets/ui/FocusFrameMark.h"
#include "widgets/ui/ImageToolBar.h"
#include "widgets/ui/ToolBarFocus.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

using namespace talvorn;

namespace {

using namespace std::chrono_literals;

class PaneFocusKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        // The null device in real time: the lesson plays on through the walk.
        setenv("TALVORN_AUDIO", "null", 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "talvorn-tab-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        m_chain.Add(&resources::Talvorn());
        ASSERT_EQ(m_runtime.RegisterServer(Utf8ToWide(TALVORN_BINARY_DIR "/bin/libKVMediaPlayer.so")), com::S_OK);
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
        m_runtime.FreeUnusedLibraries();
        unsetenv("TALVORN_AUDIO");
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    void ShowFrame()
    {
        m_frame = new CChessFrame(m_settings, m_chain, m_registry, ProgramPaneRows(), &m_runtime);
        ASSERT_TRUE(talvorn::testing::ShowForRealKeys(*m_frame, m_keys));
    }
    std::wstring MakeLesson()
    {
        const std::string script = media::MakeLessonScript("audio: tone 440 60\n0 new\n100 move e2e4\n",
                                                           [](const std::string&) { return std::string(); });
        const std::filesystem::path path = m_folder / "lesson.nut";
        media::WriteLessonFromScript(media::ParseLessonScript(script), Utf8ToWide(m_folder.string()),
                                     Utf8ToWide(path.string()));
        return Utf8ToWide(path.string());
    }
    static bool Until(const std::function<bool()>& condition) { return talvorn::testing::UntilToolkitHas(condition); }
    GtkWidget* Focus() const { return gtk_window_get_focus(GTK_WINDOW(m_frame->GetHandle())); }
    // Presses Tab and waits until the focus has moved.
    void Tab()
    {
        GtkWidget* before = Focus();
        m_keys.Char(WXK_TAB);
        EXPECT_TRUE(Until([&] { return Focus() != before; })) << "Tab moved the focus";
    }
    // Whether the focus is in the window or a widget inside it.
    bool HasFocusIn(const wxWindow& window) const
    {
        GtkWidget* focus = Focus();
        return focus != nullptr && (focus == window.GetHandle() || gtk_widget_is_ancestor(focus, window.GetHandle()));
    }
    // The pane holding the focus, null for none.
    wxWindow* FocusedPane() const
    {
        GtkWidget* focus = Focus();
        for (int pane = 0; pane < kPaneCount; ++pane) {
            wxWindow* window = m_frame->GetPane(static_cast<Pane>(pane));
            if (window != nullptr && focus != nullptr &&
                (focus == window->GetHandle() || gtk_widget_is_ancestor(focus, window->GetHandle())))
                return window;
        }
        return nullptr;
    }

    std::filesystem::path m_folder;
    CRegistry m_registry;
    com::CComRuntime m_runtime{m_registry};
    CSettingsStore m_settings;
    CResourceChain m_chain;
    CChessFrame* m_frame = nullptr;
    wxUIActionSimulator m_keys;
};

TEST_F(PaneFocusKeysTest, TabWalksEveryShownPaneAndTheMediaControlsUnderTheMarkAndSpacePauses)
{
    ShowFrame();
    m_frame->PlayMediaFile(MakeLesson());
    auto* media = m_frame->PaneAs<CMediaWnd>(Pane::Media);
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(media->IsShown());
    ASSERT_EQ(media->Model().GetMediaMode(), media::kMediaPlaying);
    wxWindow* board = m_frame->GetPane(Pane::Board);
    board->SetFocus();
    ASSERT_TRUE(Until([&] { return FocusedPane() == board; }));

    // The mark in the theme's selection colour, on the screen around the board.
    EXPECT_GE(ContrastRatio(FromWxColour(CFocusFrameMark::Colour()),
                            FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW))),
              kReadableContrast);
    ASSERT_TRUE(Until([&] { return talvorn::testing::FocusMarkRect(*m_frame) == board->GetRect(); }));
    wxBitmap pixel(1, 1);
    {
        wxMemoryDC dc(pixel);
        wxScreenDC screen;
        const wxPoint corner = m_frame->ClientToScreen(board->GetPosition());
        dc.Blit(0, 0, 1, 1, &screen, corner.x, corner.y);
    }
    const wxImage seen = pixel.ConvertToImage();
    EXPECT_EQ(wxColour(seen.GetRed(0, 0), seen.GetGreen(0, 0), seen.GetBlue(0, 0)), CFocusFrameMark::Colour())
        << "the board's corner on the screen";

    std::set<wxWindow*> reached{board};
    std::set<int> buttons;
    std::set<const wxWindow*> sliders;
    bool paused = false;
    for (int presses = 0; presses < 30; ++presses) {
        Tab();
        wxWindow* pane = FocusedPane();
        if (pane == board) break;
        ASSERT_NE(pane, nullptr) << "Tab left the focus in no pane";
        reached.insert(pane);
        EXPECT_EQ(talvorn::testing::FocusMarkRect(*m_frame), pane->GetRect())
            << "the mark frames the pane with the focus";
        if (pane != media) continue;
        const int tool = FocusedToolId(*media->GetToolBar());
        if (tool != wxID_NONE) buttons.insert(tool);
        for (const wxSlider* slider : {media->GetPositionSlider(), media->GetVolumeSlider()})
            if (Focus() == slider->GetHandle()) sliders.insert(slider);
        if (tool == WxIdFromCommand(ID_MEDIA_PAUSE) && !paused) {
            m_keys.Char(' ');
            EXPECT_TRUE(Until([&] { return media->Model().GetMediaMode() != media::kMediaPlaying; }))
                << "Space on Pause pauses the lesson";
            EXPECT_TRUE(media->Model().IsPausePressed());
            EXPECT_EQ(FocusedToolId(*media->GetToolBar()), tool) << "the key stays on Pause";
            paused = true;
        }
    }
    EXPECT_EQ(FocusedPane(), board) << "the walk comes round to the board";
    for (int pane = 0; pane < kPaneCount; ++pane) {
        wxWindow* window = m_frame->GetPane(static_cast<Pane>(pane));
        const bool takesKeys =
            static_cast<Pane>(pane) != Pane::StatusBar && static_cast<Pane>(pane) != Pane::HeaderLine;
        if (window != nullptr && window->IsShown() && takesKeys) {
            EXPECT_EQ(reached.count(window), 1u) << "Tab reaches " << PaneName(static_cast<Pane>(pane));
        }
    }
    EXPECT_TRUE(paused);
    // Play is greyed while the lesson plays; Pause and Stop are stops of Tab.
    EXPECT_EQ(buttons.count(WxIdFromCommand(ID_MEDIA_PAUSE)), 1u);
    EXPECT_EQ(buttons.count(WxIdFromCommand(ID_MEDIA_STOP)), 1u);
    EXPECT_EQ(sliders.size(), 2u);
}

TEST_F(PaneFocusKeysTest, TabReachesTheEngineLinesAndButtonsAndTheBookListAndTheKeysPressAButton)
{
    ShowFrame();
    auto* engine = m_frame->PaneAs<CEngineWnd>(Pane::Engine);
    auto* book = m_frame->PaneAs<CDBSBookWin>(Pane::Book);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(book, nullptr);
    // The engine's buttons show, and take the keys, while it analyses: here
    // they stand alone, and their presses are counted instead of run.
    CResourceImageButton* more = engine->GetMoreButton();
    CResourceImageButton* less = engine->GetLessButton();
    const int first = std::min(more->GetId(), less->GetId());
    const int last = std::max(more->GetId(), less->GetId());
    engine->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, first, last);
    std::vector<int> pressed;
    engine->Bind(
        wxEVT_BUTTON, [&](wxCommandEvent& event) { pressed.push_back(event.GetId()); }, first, last);
    wxWindow* board = m_frame->GetPane(Pane::Board);

    // Tab from the board round to it; Space presses "+" and Return "-".
    const auto walk = [&](const std::vector<const wxWindow*>& stops) {
        board->SetFocus();
        ASSERT_TRUE(Until([&] { return FocusedPane() == board; }));
        std::set<const wxWindow*> reached;
        for (int presses = 0; presses < 30; ++presses) {
            Tab();
            wxWindow* pane = FocusedPane();
            if (pane == board) break;
            ASSERT_NE(pane, nullptr) << "Tab left the focus in no pane";
            if (pane == engine || pane == book) {
                EXPECT_NE(Focus(), pane->GetHandle()) << "the pane hands the focus on";
            }
            EXPECT_EQ(talvorn::testing::FocusMarkRect(*m_frame), pane->GetRect());
            for (const wxWindow* stop : stops)
                if (HasFocusIn(*stop)) reached.insert(stop);
            const wxWindow* button = HasFocusIn(*more) ? more : HasFocusIn(*less) ? less : nullptr;
            if (button == nullptr) continue;
            const size_t before = pressed.size();
            m_keys.Char(button == more ? static_cast<int>(' ') : static_cast<int>(WXK_RETURN));
            EXPECT_TRUE(Until([&] { return pressed.size() == before + 1; })) << "the key presses the button";
            if (pressed.size() == before + 1) {
                EXPECT_EQ(pressed.back(), button->GetId());
            }
            EXPECT_TRUE(HasFocusIn(*button)) << "the key stays on the button";
        }
        EXPECT_EQ(FocusedPane(), board) << "the walk comes round to the board";
        for (const wxWindow* stop : stops)
            EXPECT_EQ(reached.count(stop), 1u) << "Tab reaches " << stop->GetName();
    };

    ASSERT_TRUE(engine->IsShown());
    more->Show();
    less->Show();
    walk({engine->GetLinesWnd()->GetList(), more, less});
    EXPECT_EQ(pressed, (std::vector<int>{more->GetId(), less->GetId()}));
    // The layout of the notation and the book.
    m_frame->SetLayout(8);
    ASSERT_TRUE(Until([&] { return book->IsShown(); }));
    walk({book->GetList()});
}

} // namespace
