#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/HelpTopicEvent.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/ScrolledArea.h"
#include "widgets/ui/SheetPropertyPage.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"

#include "widgets/ui/tests/ControlsTestChain.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace header_framework_test {

using namespace talvorn;
using talvorn::testing::PixelAt;
using talvorn::testing::PumpPending;
using talvorn::testing::PumpUntil;

namespace {

CResourceChain& Chain() { return talvorn::testing::ControlsTestChain(); }

// Records the help topics that reach the application.
struct HelpRecorder {
    std::vector<std::wstring> topics;
    std::function<void(wxCommandEvent&)> handler = [this](wxCommandEvent& event) {
        topics.push_back(event.GetString().ToStdWstring());
    };
    HelpRecorder() { wxTheApp->Bind(EVT_SHOW_HELP_TOPIC, &HelpRecorder::OnTopic, this); }
    ~HelpRecorder() { wxTheApp->Unbind(EVT_SHOW_HELP_TOPIC, &HelpRecorder::OnTopic, this); }
    void OnTopic(wxCommandEvent& event) { topics.push_back(event.GetString().ToStdWstring()); }
};

void Click(wxWindow& window, int x, int y)
{
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.SetPosition(wxPoint(x, y));
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

TEST(DialogHeader, DrawsBackgroundTitleRuleAndIcon)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "header");
    auto* header = new CDialogHeader(&frame, kDialogHeaderId, "Title Text", wxPoint(0, 0), wxSize(240, 26));
    EXPECT_EQ(header->GetTitleFont().GetWeight(), wxFONTWEIGHT_BOLD);
    wxBitmap bitmap(240, 26, 24);
    {
        wxMemoryDC dc(bitmap);
        header->Render(dc, wxSize(240, 26));
    }
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    EXPECT_EQ(PixelAt(bitmap, 2, 2), window);
    EXPECT_EQ(PixelAt(bitmap, 120, 25), *wxBLACK); // the rule along the bottom
    int titlePixels = 0;
    for (int x = 8; x < 120; ++x)
        for (int y = 7; y < 24; ++y)
            titlePixels += PixelAt(bitmap, x, y) != window;
    EXPECT_GT(titlePixels, 20);
    if (header->HasHelpIcon()) {
        const CRect icon = header->GetHelpIconRect();
        int iconPixels = 0;
        for (int x = icon.left; x < icon.right; ++x)
            for (int y = icon.top; y < icon.bottom; ++y)
                iconPixels += PixelAt(bitmap, x, y) != window;
        EXPECT_GT(iconPixels, 4);
    }
}

TEST(HeaderDialog, HelpIconClickOpensTheTopicAndAClickBesideItDoesNot)
{
    TALVORN_REQUIRE_GUI();
    HelpRecorder recorder;
    CHeaderDialog dialog(nullptr, 1500, L"TEST_DIALOG", Chain());
    ASSERT_TRUE(dialog.CreateControls());
    CDialogHeader* header = dialog.GetHeader();
    ASSERT_NE(header, nullptr);
    const CRect icon = header->GetHelpIconRect();
    Click(*header, 10, 10);
    PumpPending();
    EXPECT_TRUE(recorder.topics.empty());
    Click(*header, (icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
    EXPECT_TRUE(PumpUntil([&] { return !recorder.topics.empty(); }));
    EXPECT_EQ(recorder.topics, std::vector<std::wstring>{L"TEST_DIALOG"});
    // Nothing of the strip works by keys (F1 opens the same topic): Tab passes it over.
    EXPECT_FALSE(header->AcceptsFocusFromKeyboard());
    EXPECT_FALSE(gtk_widget_get_can_focus(header->GetHandle()));
}

TEST(HeaderDialog, ASecondToolbarReplacesTheFirstAlongTheTopEdge)
{
    TALVORN_REQUIRE_GUI();
    CHeaderDialog dialog(nullptr, 1500, nullptr, Chain());
    ASSERT_TRUE(dialog.CreateControls());
    const int headerTop = dialog.GetHeader()->GetScreenPosition().y;
    dialog.CreateToolBar(1520, 1520);
    CImageToolBar& second = dialog.CreateToolBar(1521, 1521);
    PumpPending();
    int toolbars = 0;
    for (wxWindow* child : dialog.GetChildren())
        toolbars += child->GetId() == WxIdFromCommand(kDialogToolBarId) && !child->IsBeingDeleted();
    EXPECT_EQ(toolbars, 1);
    EXPECT_EQ(dialog.GetToolBar(), &second);
    EXPECT_EQ(second.GetPosition().y, 0);
    // The controls' area lies below it, moved down once.
    ASSERT_NE(dialog.ScrolledArea(), nullptr);
    EXPECT_EQ(dialog.ScrolledArea()->GetPosition().y, second.GetSize().y);
    EXPECT_EQ(dialog.GetHeader()->GetScreenPosition().y, headerTop + second.GetSize().y);
}

// The keys reach a toolbar's commands as a menu named by the tooltips (a
// button without a tooltip or a command text is left out); Shift+F10 opens it
// where the focused control has no menu of its own and is no text field.
TEST(HeaderDialog, ShiftF10OpensTheToolbarsCommandsAsAMenu)
{
    TALVORN_REQUIRE_GUI();
    CHeaderDialog dialog(nullptr, 1500, nullptr, Chain());
    ASSERT_TRUE(dialog.CreateControls());
    CImageToolBar& toolbar = dialog.CreateToolBar(1521, 1521);
    const std::vector<CMenuItemData> items = toolbar.CommandMenuItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].m_text, L"Back one move");
    EXPECT_EQ(items[0].m_id, static_cast<unsigned>(ID_BACK));

    std::vector<std::vector<CMenuItemData>> shown;
    SetContextMenuObserver([&](wxWindow&, const std::vector<CMenuItemData>& menu) { shown.push_back(menu); });
    auto* button = new wxWindow(&dialog.ControlArea(), wxID_ANY, wxPoint(80, 20), wxSize(20, 20));
    dialog.Show();
    struct Case {
        wxWindow* focus;
        int key;
        int modifiers;
        size_t menus;
    };
    const Case cases[] = {{button, WXK_F10, wxMOD_SHIFT, 1},
                          {button, WXK_MENU, wxMOD_NONE, 2},
                          {button, WXK_F10, wxMOD_NONE, 2},
                          {dialog.FindWindow(1501), WXK_F10, wxMOD_SHIFT, 2}};
    for (const Case& test : cases) {
        test.focus->SetFocus();
        PumpPending();
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = test.key;
        key.m_shiftDown = test.modifiers == wxMOD_SHIFT;
        key.SetEventObject(test.focus);
        dialog.GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(shown.size(), test.menus) << "key " << test.key;
    }
    SetContextMenuObserver({});
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].size(), 1u);
}

// A control that takes the focus is scrolled into view, as little as
// needed; one in view leaves the scroll position as it is.
TEST(ScrolledArea, TheFocusedControlIsScrolledIntoView)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "scrolled", wxPoint(0, 0), wxSize(200, 150));
    auto* area = new CScrolledArea(&frame);
    auto* top = new wxTextCtrl(&area->Content(), wxID_ANY, "top");
    auto* middle = new wxTextCtrl(&area->Content(), wxID_ANY, "middle");
    auto* bottom = new wxTextCtrl(&area->Content(), wxID_ANY, "bottom");
    frame.Show();
    area->Arrange(wxRect(0, 0, 200, 100), [&] {
        top->SetSize(4, 4, 120, 24);
        middle->SetSize(4, 60, 120, 24);
        bottom->SetSize(4, 400, 120, 24);
    });
    PumpPending();
    const auto inView = [&](const wxWindow& control) {
        int stepX = 0, stepY = 0;
        area->GetScrollPixelsPerUnit(&stepX, &stepY);
        const int from = area->GetViewStart().y * stepY;
        return control.GetRect().y >= from && control.GetRect().GetBottom() < from + area->GetClientSize().y;
    };
    // What the toolkit sends up from a control that got the focus (a display
    // without a window manager may give the frame no focus to pass on).
    const auto focus = [&](wxWindow& control) {
        wxChildFocusEvent event(&control);
        control.GetEventHandler()->ProcessEvent(event);
        PumpPending();
    };
    ASSERT_EQ(area->GetViewStart().y, 0);
    focus(*bottom);
    EXPECT_TRUE(inView(*bottom)) << "scrolled to " << area->GetViewStart().y;
    const int scrolled = area->GetViewStart().y;
    EXPECT_GT(scrolled, 0);
    focus(*top);
    EXPECT_TRUE(inView(*top));
    EXPECT_EQ(area->GetViewStart().y, 0);
    focus(*middle);
    EXPECT_EQ(area->GetViewStart().y, 0) << "a control in view scrolls nothing";
}

TEST(HeaderDialog, InitialisingLeavesTheMainWindowDisabled)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "main");
    wxWindow* oldTop = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(&frame);
    frame.Disable(); // as the modal loop leaves it
    CHeaderDialog dialog(&frame, 1500, nullptr, Chain());
    ASSERT_TRUE(dialog.CreateControls());
    EXPECT_FALSE(frame.IsEnabled());
    wxTheApp->SetTopWindow(oldTop);
}

TEST(HeaderDialog, CommandTwoAndEscCancel)
{
    TALVORN_REQUIRE_GUI();
    for (bool useEsc : {false, true}) {
        CHeaderDialog dialog(nullptr, 1500, nullptr, Chain());
        dialog.Show();
        ASSERT_NE(dialog.GetOkButton(), nullptr);
        if (useEsc) {
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(&dialog);
            dialog.GetEventHandler()->ProcessEvent(key);
        } else {
            wxCommandEvent tool(wxEVT_TOOL, ID_CLOSE);
            dialog.GetEventHandler()->ProcessEvent(tool);
        }
        EXPECT_FALSE(dialog.IsShown()) << useEsc;
        EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL) << useEsc;
    }
}

// Shows, hides and resizes the window by synthetic events, as the toolkit
// would, and checks that its layout hook ran after the show had been handled,
// not at all for the hide, and at once for the resize.
void ExpectLayOutOnShowAndResize(wxWindow& window, const int& layouts)
{
    PumpPending();
    const int before = layouts;
    wxShowEvent show(window.GetId(), true);
    show.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(show);
    EXPECT_EQ(layouts, before);
    PumpPending();
    EXPECT_EQ(layouts, before + 1);
    wxShowEvent hide(window.GetId(), false);
    hide.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(hide);
    PumpPending();
    EXPECT_EQ(layouts, before + 1);
    wxSizeEvent size(wxSize(300, 400), window.GetId());
    size.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(size);
    EXPECT_EQ(layouts, before + 2);
}

class LayOutCountingDialog : public CHeaderDialog {
public:
    LayOutCountingDialog() : CHeaderDialog(nullptr, 1500, nullptr, Chain()) { }
    int layouts = 0;
    // Where the OK button stood each time the layout ran.
    std::vector<wxPoint> okAtLayOuts;

protected:
    void LayOut() override
    {
        ++layouts;
        if (GetOkButton() != nullptr) okAtLayOuts.push_back(GetOkButton()->GetPosition());
    }
};

TEST(HeaderDialog, LaysOutAfterItShowsAndWhenResizedBeforeTheOkRowMoves)
{
    TALVORN_REQUIRE_GUI();
    LayOutCountingDialog dialog;
    ASSERT_TRUE(dialog.CreateControls());
    ExpectLayOutOnShowAndResize(dialog, dialog.layouts);
    // The controls' area ends above the OK row: on a real resize the button
    // has moved to the new bottom right when the layout runs.
    ASSERT_NE(dialog.GetOkButton(), nullptr);
    const wxPoint okBefore = dialog.GetOkButton()->GetPosition();
    const size_t resizedAt = dialog.okAtLayOuts.size();
    dialog.SetClientSize(dialog.GetClientSize() + wxSize(40, 60));
    PumpPending();
    ASSERT_GT(dialog.okAtLayOuts.size(), resizedAt);
    EXPECT_NE(dialog.GetOkButton()->GetPosition(), okBefore);
    EXPECT_EQ(dialog.okAtLayOuts[resizedAt], dialog.GetOkButton()->GetPosition());
    ASSERT_NE(dialog.ScrolledArea(), nullptr);
    EXPECT_LE(dialog.ScrolledArea()->GetRect().GetBottom(), dialog.GetOkButton()->GetPosition().y);
}

class CountingPage : public CSheetPropertyPage {
public:
    CountingPage(CPropertySheetEx& sheet, uint32_t templateId, const wchar_t* topic)
        : CSheetPropertyPage(sheet, templateId, topic, Chain())
    { }
    int loads = 0, saves = 0, firstActivations = 0, inits = 0;

protected:
    bool OnInitDialog() override
    {
        ++inits;
        return CSheetPropertyPage::OnInitDialog();
    }
    bool DoDataExchange(bool save) override
    {
        ++(save ? saves : loads);
        return true;
    }
    void OnFirstActivate() override { ++firstActivations; }
    void LayOut() override { ++layouts; }

public:
    int layouts = 0;
};

struct TwoPageSheet {
    CPropertySheetEx sheet{nullptr, "sheet"};
    CountingPage* one = new CountingPage(sheet, 1510, L"PAGE_ONE");
    CountingPage* two = new CountingPage(sheet, 1512, L"PAGE_TWO");
    TwoPageSheet()
    {
        sheet.AddPage(*one, "One");
        sheet.AddPage(*two, "Two");
    }
};

TEST(PropertySheetEx, PagesAreMadeWhenFirstShownAndOnlyTheActiveToolbarShows)
{
    TALVORN_REQUIRE_GUI();
    TwoPageSheet s;
    s.sheet.Show();
    EXPECT_TRUE(s.one->IsMade());
    EXPECT_FALSE(s.two->IsMade());
    EXPECT_EQ(s.one->loads, 1);
    s.one->CreateToolBar(1520, 1520);
    // The second page makes its toolbar while the first is active: it stays hidden.
    ASSERT_TRUE(s.two->CreateControls());
    s.two->CreateToolBar(1521, 1521);
    EXPECT_TRUE(s.one->GetToolBar()->IsShown());
    EXPECT_FALSE(s.two->GetToolBar()->IsShown());
    EXPECT_TRUE(s.sheet.SetActivePage(1));
    EXPECT_FALSE(s.one->GetToolBar()->IsShown());
    EXPECT_TRUE(s.two->GetToolBar()->IsShown());
    EXPECT_EQ(s.one->saves, 1);
    for (int i = 0; i < 5; ++i)
        s.sheet.SetActivePage(i % 2);
    PumpPending();
    EXPECT_EQ(s.one->firstActivations, 1);
    EXPECT_EQ(s.two->firstActivations, 1);
    EXPECT_EQ(s.one->inits, 1);
    s.sheet.Hide();
}

// Just shown, the toolkit may still report the few pixels a window has
// before the window manager sizes it: a page that grew for its toolbar is
// measured only once the sheet has the size it asked for, never grown from
// the sliver.
TEST(PropertySheetEx, APageGrownForItsToolbarIsMeasuredAtTheSizeTheSheetAskedFor)
{
    TALVORN_REQUIRE_GUI();
    TwoPageSheet s;
    s.sheet.Show();
    PumpPending();
    // The page grows (as for a toolbar over its rows).
    s.one->SetMinSize(s.one->GetMinSize() + wxSize(0, 40));
    s.sheet.FitGrownPage();
    const wxSize asked = s.sheet.GetSize();
    const wxSize page = s.one->GetSize();
    const wxSize least = s.sheet.GetMinSize();
    s.sheet.SetMinSize(wxDefaultSize);
    s.sheet.SetSize(4, 26);
    s.one->SetSize(2, 1);
    PumpPending();
    EXPECT_EQ(s.sheet.GetSize(), wxSize(4, 26)) << "nothing grown from the sliver";
    s.sheet.SetMinSize(least);
    // The window manager's size arrives, and the page is laid out in it.
    s.sheet.SetSize(asked);
    s.one->SetSize(page);
    PumpPending();
    EXPECT_EQ(s.sheet.GetSize(), asked);
    EXPECT_GE(s.one->GetClientSize().y, s.one->GetMinSize().y) << "the page has its height";
    s.sheet.Hide();
}

TEST(PropertySheetEx, APageNeverShownNeitherLoadsNorSavesAndCancelEndsTheSheet)
{
    TALVORN_REQUIRE_GUI();
    TwoPageSheet s;
    s.sheet.Show();
    s.one->ExecuteCommand(ID_CLOSE);
    EXPECT_FALSE(s.sheet.IsShown());
    EXPECT_EQ(s.sheet.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(s.two->loads + s.two->saves + s.two->inits, 0);
    TwoPageSheet ok;
    ok.sheet.Show();
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    ok.sheet.GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(ok.sheet.GetReturnCode(), wxID_OK);
    EXPECT_EQ(ok.one->saves, 1); // the active page saves on OK
    EXPECT_EQ(ok.two->loads + ok.two->saves, 0);
}

TEST(PropertySheetEx, HelpGoesToTheActivePageAndSheetCommandsComeFirst)
{
    TALVORN_REQUIRE_GUI();
    HelpRecorder recorder;
    TwoPageSheet s;
    s.sheet.Show();
    s.sheet.SetActivePage(1);
    wxHelpEvent help(wxEVT_HELP, s.sheet.GetId());
    s.sheet.GetEventHandler()->ProcessEvent(help);
    EXPECT_EQ(recorder.topics, std::vector<std::wstring>{L"PAGE_TWO"});

    std::vector<std::string> calls;
    s.sheet.OnCommand(1234, [&](unsigned) { calls.push_back("sheet"); });
    s.two->OnCommand(1234, [&](unsigned) { calls.push_back("page"); });
    wxCommandEvent tool(wxEVT_TOOL, 1234);
    tool.SetEventObject(s.two);
    s.two->GetEventHandler()->ProcessEvent(tool);
    EXPECT_EQ(calls, std::vector<std::string>{"sheet"});
    s.sheet.Hide();
}

TEST(PropertySheetEx, APageLaysOutAfterItShowsAndWhenResized)
{
    TALVORN_REQUIRE_GUI();
    TwoPageSheet s;
    ExpectLayOutOnShowAndResize(*s.two, s.two->layouts);
}

} // namespace

} // namespace header_framework_test
