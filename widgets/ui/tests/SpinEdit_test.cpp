/*
 * Checks that a numeric edit field and the arrow pair beside it act as one control. The first test
 * follows the value: a step from the arrows or the Down key changes the text, stops at the ends of
 * the range and decides which arrow can still step. The second follows the window: the arrows take
 * their place, visibility and enabled state from the edit, and can be destroyed and created again.
 */
#include "widgets/ui/SpinEdit.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace talvorn;

namespace {

// Presses the arrows directly, with no mouse event; a type other than wxEVT_SPIN_UP counts as a
// step down.
void Spin(CSpinArrows& spin, wxEventType type) { spin.Press(type == wxEVT_SPIN_UP ? 1 : -1); }

TEST(SpinEdit, RangesArrowsAndKeysStepTheText)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "spin");
    auto* panel = new wxPanel(&frame);
    auto* edit = new CSpinEdit(panel, 1401, "", wxPoint(10, 10), wxSize(80, 24));
    CSpinArrows* spin = edit->GetSpin();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetId(), 127);
    EXPECT_TRUE(spin->HasFlag(wxSP_HORIZONTAL));
    edit->SetRange(1, 100);
    EXPECT_EQ(spin->GetMin(), 1);
    EXPECT_EQ(spin->GetMax(), 100);
    EXPECT_TRUE(edit->GetValue().empty()); // an empty text stays empty
    Spin(*spin, wxEVT_SPIN_UP);
    EXPECT_EQ(edit->GetValue(), "1");
    // ChangeValue sends no text event, so a step working from a remembered 1 would give 2 here
    // instead of stopping at 100.
    edit->ChangeValue("100");
    Spin(*spin, wxEVT_SPIN_UP);
    EXPECT_EQ(edit->GetValue(), "100");
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_DOWN;
    edit->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(edit->GetValue(), "99");
    // Each half is enabled while the value can move its way, whether the
    // value came from the arrows, the keys or typing.
    EXPECT_TRUE(spin->CanStep(-1));
    EXPECT_TRUE(spin->CanStep(1));
    Spin(*spin, wxEVT_SPIN_DOWN);
    EXPECT_EQ(edit->GetValue(), "98");
    edit->SetValue("1");
    EXPECT_FALSE(spin->CanStep(-1));
    EXPECT_TRUE(spin->CanStep(1));
    // In the horizontal pair the left half, where x is 1, is the one that steps down.
    EXPECT_EQ(spin->HalfAt(wxPoint(1, 1)), -1);
    Spin(*spin, wxEVT_SPIN_DOWN);
    EXPECT_EQ(edit->GetValue(), "1");
    edit->SetValue("100");
    EXPECT_FALSE(spin->CanStep(1));
    EXPECT_TRUE(spin->CanStep(-1));
}

TEST(SpinEdit, PendingRangesPlacementVisibilityAndEnabledState)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "spin");
    auto* panel = new wxPanel(&frame);
    auto* edit = new CSpinEdit(panel, 1401, "", wxPoint(10, 10), wxSize(80, 24));
    // Read before any SetRange, as the untouched maximum that the recreated arrows are compared
    // with below.
    const int defaultMax = edit->GetSpin()->GetMax();
    auto* pending = new CSpinEdit(panel, 1402);
    edit->SetRange(5, 5); // equal ends: applied as it is, but a pending one is never sent
    pending->GetSpin()->Destroy();
    talvorn::testing::PumpPending();
    EXPECT_EQ(pending->GetSpin(), nullptr);
    pending->SetRange(5, 5);
    pending->CreateSpin();
    EXPECT_EQ(pending->GetSpin()->GetMax(), defaultMax);
    pending->SetRange(1, 100); // once it exists: applied at once
    EXPECT_EQ(pending->GetSpin()->GetMax(), 100);

    edit->SetSize(wxRect(20, 30, 100, 40));
    const wxRect spin = edit->GetSpin()->GetRect();
    EXPECT_EQ(spin.y, 30);
    EXPECT_EQ(spin.height, 40);
    EXPECT_EQ(spin.width, 50); // 40 * 5 / 4
    // The edit ends at 20 + 100 = 120, so the arrows start one or two pixels inside it.
    EXPECT_LT(spin.x, 120);    // overlapping the edit's right border
    EXPECT_GE(spin.x, 118);
    edit->Hide();
    EXPECT_FALSE(edit->GetSpin()->IsShown());
    edit->Show();
    edit->Disable();
    EXPECT_TRUE(edit->GetSpin()->IsShown());
    EXPECT_FALSE(edit->GetSpin()->IsEnabled());
}

} // namespace
