#include "widgets/ui/PaneWindow.h"

#include "platform/ui/testing/GuiTest.h"

#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// A pane that notes whether it was whole when its subscriptions ended and
// paints itself in one colour. What it notes lives outside it, so it can be
// read after the pane is gone.
class RecordingPane : public CPaneWindow {
public:
    RecordingPane(wxWindow* parent, std::vector<std::string>& log) : CPaneWindow(parent, wxID_ANY), m_log(log) { }
    ~RecordingPane() override { *m_whole = false; }

    void Subscribe(const std::string& name, HeldFor document = HeldFor::Window)
    {
        Hold(CSubscription(
                 [whole = m_whole, &log = m_log, name] { log.push_back(name + (*whole ? " whole" : " partial")); }),
             document);
    }
    void Render(wxDC& dc, const wxSize& size) override
    {
        m_renderedAt = size;
        dc.SetBrush(*wxRED_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, size.x, size.y);
    }

    std::vector<std::string>& m_log;
    std::shared_ptr<bool> m_whole = std::make_shared<bool>(true);
    wxSize m_renderedAt;
};

class PaneWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_frame = new wxFrame(nullptr, wxID_ANY, "panes");
        m_frame->SetClientSize(200, 100);
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(PaneWindowTest, SubscriptionsEndOnceWithTheWindowLatestFirst)
{
    struct Case {
        const char* how;
        std::vector<std::string> expected;
    };
    // Destroy(), also as a parent destroys its children, ends them while the
    // whole pane exists; a pane deleted directly ends them in the base.
    const Case cases[] = {
        {"Destroy", {"b whole", "a whole"}},
        {"parent destroyed", {"b whole", "a whole"}},
        {"deleted", {"b partial", "a partial"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.how);
        std::vector<std::string> log;
        auto* parent = new wxWindow(m_frame, wxID_ANY);
        auto* pane = new RecordingPane(parent, log);
        pane->Subscribe("a");
        pane->Subscribe("b");
        pane->Hold(CSubscription()); // nothing to hold
        EXPECT_EQ(pane->HeldSubscriptions(), 2u);
        const std::string how = test.how;
        if (how == "Destroy") {
            pane->Destroy();
        } else if (how == "deleted") {
            delete pane;
        }
        parent->Destroy();
        EXPECT_EQ(log, test.expected);
    }
}

TEST_F(PaneWindowTest, EndingEarlyLeavesNothingForTheWindowsEnd)
{
    std::vector<std::string> log;
    auto* pane = new RecordingPane(m_frame, log);
    pane->Subscribe("a");
    pane->EndSubscriptions();
    EXPECT_EQ(pane->HeldSubscriptions(), 0u);
    pane->Subscribe("b");
    pane->Destroy();
    EXPECT_EQ(log, (std::vector<std::string>{"a whole", "b whole"}));
}

TEST_F(PaneWindowTest, EndingOneDocumentsSubscriptionsLeavesTheOthers)
{
    std::vector<std::string> log;
    auto* pane = new RecordingPane(m_frame, log);
    pane->Subscribe("game 1", CPaneWindow::HeldFor::Game);
    pane->Subscribe("window");
    pane->Subscribe("engine", CPaneWindow::HeldFor::Engine);
    pane->Subscribe("game 2", CPaneWindow::HeldFor::Game);
    pane->EndSubscriptions(CPaneWindow::HeldFor::Game);
    EXPECT_EQ(log, (std::vector<std::string>{"game 2 whole", "game 1 whole"}));
    EXPECT_EQ(pane->HeldSubscriptions(), 2u);
    pane->EndSubscriptions(CPaneWindow::HeldFor::Game); // none left
    pane->Destroy();
    EXPECT_EQ(log, (std::vector<std::string>{"game 2 whole", "game 1 whole", "engine whole", "window whole"}));
}

TEST_F(PaneWindowTest, PaintsThroughRenderAtTheClientSize)
{
    std::vector<std::string> log;
    auto* pane = new RecordingPane(m_frame, log);
    EXPECT_EQ(pane->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    // The display's paint requests come through an active event loop.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    m_frame->Show();
    pane->Refresh();
    // (The frame's only child fills its client area.)
    ASSERT_TRUE(talvorn::testing::PumpUntil(
        [&] { return pane->m_renderedAt.x > 0 && pane->m_renderedAt == pane->GetClientSize(); }));

    // The base draws the background colour; tests draw any pane on a memory DC.
    auto* plain = new CPaneWindow(m_frame, wxID_ANY);
    plain->SetBackgroundColour(*wxBLUE);
    wxBitmap bitmap(20, 10, 24);
    {
        wxMemoryDC dc(bitmap);
        plain->Render(dc, wxSize(20, 10));
    }
    EXPECT_EQ(PixelAt(bitmap, 19, 9), *wxBLUE);
    EXPECT_EQ(plain->CommandTarget(), nullptr);
}

} // namespace
