// Every dialog of the menus, each page of a sheet, walked by Tab on the
// handheld's upright screen (CTest runs this suite on a virtual display of
// 240 x 320): from the first control on, Tab reaches every control that
// takes the focus, and the focused one is in view each time (scrolled to
// where its dialog scrolls).
#include "app/shell/ChessFrame.h"

#include "TalvornResources.h"
#include "app/shell/tests/MenuDialogs.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace talvorn;

namespace {

std::string Name(const wxWindow& window)
{
    std::string text =
        wxString(window.GetClassInfo()->GetClassName()).ToStdString() + " " + std::to_string(window.GetId());
    if (const wxString label = window.GetLabel(); !label.empty()) text += " \"" + label.ToStdString() + "\"";
    return text;
}

bool IsShownWithin(const wxWindow& window, const wxWindow& top)
{
    for (const wxWindow* at = &window; at != nullptr && at != &top; at = at->GetParent())
        if (!at->IsShown() || !at->IsEnabled()) return false;
    return true;
}

// The controls Tab should reach: shown, enabled windows that take the focus
// from the keys and hold no such window themselves.
void CollectControls(wxWindow& parent, const wxWindow& top, std::vector<wxWindow*>& controls)
{
    for (wxWindow* child : parent.GetChildren()) {
        if (child->IsTopLevel() || !IsShownWithin(*child, top)) continue;
        const size_t before = controls.size();
        CollectControls(*child, top, controls);
        if (controls.size() == before && child->CanAcceptFocusFromKeyboard()) controls.push_back(child);
    }
}

// Whether a person sees the window: the part of it inside every window
// around it and on the screen holds its height, up to 12 pixels.
bool IsInView(const wxWindow& window)
{
    const wxRect whole(window.GetScreenPosition(), window.GetSize());
    wxRect seen = whole;
    for (const wxWindow* around = window.GetParent(); around != nullptr; around = around->GetParent()) {
        seen.Intersect(wxRect(around->ClientToScreen(wxPoint(0, 0)), around->GetClientSize()));
        if (around->IsTopLevel()) break;
    }
    const CRect area = GetScreenInfo().m_workArea;
    seen.Intersect(wxRect(area.left, area.top, area.Width(), area.Height()));
    return !seen.IsEmpty() && seen.height >= std::min(whole.height, 12);
}

// Walks the shown page of each dialog the program runs by Tab and cancels it.
class CTabHook : public wxModalDialogHook {
public:
    CTabHook() { Register(); }
    ~CTabHook() override { Unregister(); }

    std::vector<std::string> m_faults;
    std::vector<std::string> m_walked;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (talvorn::testing::IsToolkitDialog(*dialog)) return wxID_CANCEL;
        const std::string name = dialog->GetTitle().ToStdString();
        talvorn::testing::CheckEachPage(
            *dialog, [&](const std::string& page) { Walk(*dialog, page.empty() ? name : name + " " + page); });
        dialog->Hide();
        talvorn::testing::PumpPending();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }

private:
    void Walk(wxDialog& dialog, const std::string& name)
    {
        m_walked.push_back(name);
        std::vector<wxWindow*> controls;
        CollectControls(dialog, dialog, controls);
        if (controls.empty()) return;
        controls.front()->SetFocus();
        talvorn::testing::PumpPending();
        std::set<const wxWindow*> reached;
        for (size_t step = 0; step < 2 * controls.size() + 2; ++step) {
            wxWindow* focus = wxWindow::FindFocus();
            if (focus == nullptr || wxGetTopLevelParent(focus) != &dialog) {
                m_faults.push_back(name + ": Tab left the dialog after " + std::to_string(step) + " steps");
                return;
            }
            if (!IsInView(*focus)) m_faults.push_back(name + ": " + Name(*focus) + " has the focus out of view");
            for (const wxWindow* at = focus; at != nullptr && at != &dialog; at = at->GetParent())
                reached.insert(at);
            focus->Navigate(wxNavigationKeyEvent::IsForward);
            talvorn::testing::PumpPending();
        }
        for (const wxWindow* control : controls)
            if (reached.count(control) == 0) m_faults.push_back(name + ": Tab never reaches " + Name(*control));
    }
};

class TabOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        if (std::getenv("TALVORN_SCREEN") == nullptr)
            GTEST_SKIP() << "CTest runs this suite on the handheld's screen with TALVORN_SCREEN set";
        static const bool programTexts = (CResourceChain::Program().Add(&resources::Talvorn()), true);
        (void)programTexts;
        m_chain.Add(&resources::Talvorn());
        m_frame = new CChessFrame(m_settings, m_chain, m_registry);
        m_frame->Show();
        talvorn::testing::PumpPending();
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }

    CRegistry m_registry;
    CSettingsStore m_settings;
    CResourceChain m_chain;
    CChessFrame* m_frame = nullptr;
};

TEST_F(TabOrderTest, TabReachesEveryControlOfEveryDialogAndShowsTheFocusedOne)
{
    CTabHook hook;
    for (const int id : talvorn::testing::DialogMenuCommands(*m_frame)) {
        talvorn::testing::SendMenuCommand(*m_frame, id);
        talvorn::testing::PumpPending();
        // Windows the command left open (the text viewer) are closed.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window);
                dialog != nullptr && dialog->IsShown() && !dialog->IsModal())
                dialog->Close();
        talvorn::testing::PumpPending();
    }
    for (const std::string& fault : hook.m_faults)
        ADD_FAILURE() << fault;
    EXPECT_GE(hook.m_walked.size(), 8u);
}

} // namespace
