// The focus mark over a frame's windows and the toolbar buttons that take
// the keys, driven by the toolkit's own focus moves (the walk Tab makes,
// without real keys): the mark follows the focus into a control inside a
// window, frames that window's edges and leaves nothing marked where the
// focus is in no marked window; a toolbar walks its buttons one by one,
// passing greyed ones over, and lets the focus out after the last.
#include "widgets/ui/FocusFrameMark.h"
#include "widgets/ui/ImageToolBar.h"
#include "widgets/ui/ToolBarFocus.h"
#include "widgets/ui/tests/FocusMarkRect.h"

#include "platform/ui/testing/GuiTest.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/slider.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

using namespace talvorn;

namespace {

class FocusKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_frame = new wxFrame(nullptr, wxID_ANY, "focus");
        m_frame->SetClientSize(300, 200);
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(FocusKeysTest, TheMarkFramesTheWindowHoldingTheFocusAndFollowsItsLayout)
{
    auto* drawn = new wxWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 100));
    auto* holder = new wxWindow(m_frame, wxID_ANY, wxPoint(100, 0), wxSize(200, 100));
    auto* slider = new wxSlider(holder, wxID_ANY, 0, 0, 10, wxPoint(10, 10), wxSize(150, 30));
    auto* outside = new wxButton(m_frame, wxID_ANY, "out", wxPoint(0, 150));
    CFocusFrameMark mark(*m_frame, {drawn, nullptr, holder});
    m_frame->Show();
    talvorn::testing::PumpPending();
    for (const wxWindow* edge : mark.Edges())
        EXPECT_FALSE(edge->AcceptsFocusFromKeyboard()) << "the edges are no stops of Tab";

    drawn->SetFocus();
    talvorn::testing::PumpPending();
    EXPECT_EQ(mark.Marked(), drawn);
    EXPECT_EQ(talvorn::testing::FocusMarkRect(*m_frame), drawn->GetRect());
    // Inside a window, a control's focus marks the window.
    slider->SetFocus();
    talvorn::testing::PumpPending();
    EXPECT_EQ(mark.Marked(), holder);
    EXPECT_EQ(talvorn::testing::FocusMarkRect(*m_frame), holder->GetRect());
    // A layout moves the window: the mark follows.
    holder->SetSize(120, 20, 180, 90);
    mark.Follow();
    EXPECT_EQ(talvorn::testing::FocusMarkRect(*m_frame), holder->GetRect());
    for (const wxWindow* edge : mark.Edges())
        EXPECT_LE(std::min(edge->GetSize().x, edge->GetSize().y), CFocusFrameMark::Width());
    outside->SetFocus();
    talvorn::testing::PumpPending();
    EXPECT_EQ(mark.Marked(), nullptr);
    EXPECT_TRUE(talvorn::testing::FocusMarkRect(*m_frame).IsEmpty());
}

TEST_F(FocusKeysTest, TabWalksAToolbarsButtonsOneByOnePassingGreyedOnesOver)
{
    auto* bar = new CImageToolBar(m_frame, wxID_ANY);
    for (int id : {101, 102, 103, 104})
        bar->AddTool(id, wxString::Format("tool %d", id), wxNullBitmap);
    bar->TakeKeys();
    bar->Realize();
    bar->EnableTool(102, false);
    bar->SetSize(0, 0, 300, 40);
    auto* after = new wxButton(m_frame, wxID_ANY, "after", wxPoint(0, 100));
    m_frame->Show();
    talvorn::testing::PumpPending();
    ASSERT_TRUE(bar->AcceptsFocusFromKeyboard());

    after->SetFocus();
    bar->SetFocus();
    EXPECT_EQ(FocusedToolId(*bar), 101);
    bar->SetFocus();
    EXPECT_EQ(FocusedToolId(*bar), 101) << "a button with the focus keeps it";
    GtkWidget* toolbar = GTK_WIDGET(bar->GTKGetToolbar());
    EXPECT_TRUE(gtk_widget_child_focus(toolbar, GTK_DIR_TAB_FORWARD));
    EXPECT_EQ(FocusedToolId(*bar), 103) << "the greyed button is passed over";
    EXPECT_TRUE(gtk_widget_child_focus(toolbar, GTK_DIR_TAB_FORWARD));
    EXPECT_EQ(FocusedToolId(*bar), 104);
    EXPECT_TRUE(gtk_widget_child_focus(toolbar, GTK_DIR_TAB_BACKWARD));
    EXPECT_EQ(FocusedToolId(*bar), 103);
    ASSERT_TRUE(gtk_widget_child_focus(toolbar, GTK_DIR_TAB_FORWARD));
    EXPECT_FALSE(gtk_widget_child_focus(toolbar, GTK_DIR_TAB_FORWARD)) << "past the last button the focus goes on";
    after->SetFocus();
    EXPECT_EQ(FocusedToolId(*bar), wxID_NONE);
}

} // namespace
