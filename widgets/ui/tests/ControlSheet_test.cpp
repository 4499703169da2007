// A two-page sheet holding every control of the widgets, made from templates
// with bindings as the program's dialogs make theirs; with
// TALVORN_SCREENSHOT_DIR set it saves each page at 96 and 192 dpi.
#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/EditCtx.h"
#include "widgets/ui/FilterComboBox.h"
#include "widgets/ui/GlyphCombo.h"
#include "widgets/ui/IconStatic.h"
#include "widgets/ui/HelpTopicEvent.h"
#include "widgets/ui/ImageButton.h"
#include "widgets/ui/ListBoxEx.h"
#include "widgets/ui/PathComboBox.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/RecentsComboBox.h"
#include "widgets/ui/SheetPropertyPage.h"
#include "widgets/ui/SpinEdit.h"
#include "widgets/ui/StaticEx.h"
#include "core/chess/NagText.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"

#include "widgets/ui/tests/ControlsTestChain.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

using namespace talvorn;

namespace {

// The chain is one static object filled on the first call, so the references handed to pages and
// controls stay valid until the program ends.
CResourceChain& Chain() { return talvorn::testing::ControlsTestChain(); }

// Binds a template item's id to a function that makes its control. The maker is copied into the
// binding, so whatever it captures by pointer or reference must still exist when the page makes
// its controls.
template <typename Make>
void BindMaker(CControlBindings& bindings, uint16_t id, Make make)
{
    // The stated return type lets a maker return its own control type, such as CSpinEdit*, which
    // is converted to wxWindow* here.
    bindings.Bind(id, [make](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) -> wxWindow* {
        return make(parent, item, rect);
    });
}

// The page of fields and combo boxes, made from template 1600. ENTRY_PAGE is its help topic, which
// the help test below expects back. The page keeps a reference to the settings store, so the store
// has to outlive it.
class EntryPage : public CSheetPropertyPage {
public:
    EntryPage(CPropertySheetEx& sheet, CSettingsStore& store)
        : CSheetPropertyPage(sheet, 1600, L"ENTRY_PAGE", Chain()), m_store(store)
    { }

protected:
    void BindControls(CControlBindings& bindings) override
    {
        CSheetPropertyPage::BindControls(bindings);
        using Item = const CDialogItemTemplate&;
        // The window id comes from the template item, and that is how FindWindow(1602) finds the
        // control in the tests below. Position and size come from the rectangle passed in.
        BindMaker(bindings, 1602, [](wxWindow& p, Item i, const wxRect& r) {
            return new CEditCtx(&p, i.m_id, "White player", r.GetPosition(), r.GetSize(), 0, Chain());
        });
        BindMaker(bindings, 1604, [](wxWindow& p, Item i, const wxRect& r) {
            auto* spin = new CSpinEdit(&p, i.m_id, wxString(i.m_text), r.GetPosition(), r.GetSize(), 0, Chain());
            spin->SetRange(1, 100);
            return spin;
        });
        BindMaker(bindings, 1606, [](wxWindow& p, Item i, const wxRect& r) {
            auto* combo = new CCmbCtx(&p, i.m_id, r.GetPosition(), r.GetSize(), 0, Chain());
            combo->Append("Blitz");
            // "Rapid" is not in the list, so the field shows free text beside a list that holds
            // just "Blitz".
            combo->SetValue("Rapid");
            return combo;
        });
        BindMaker(bindings, 1608, [](wxWindow& p, Item i, const wxRect& r) {
            // Descriptions and patterns alternate between bars and a double bar ends the list.
            // Index 0 starts the box on the games filter.
            return new CFilterComboBox(&p, i.m_id, L"Games (*.krc)|*.krc|All Files (*.*)|*.*||", 0, r.GetPosition(),
                                       r.GetSize());
        });
        BindMaker(bindings, 1610, [](wxWindow& p, Item i, const wxRect& r) {
            return new CPathComboBox(&p, i.m_id, L"/home/games", L"Pocket", r.GetPosition(), r.GetSize());
        });
        // This maker captures the page, because the recents box needs its store. The binding must
        // therefore not be run after the page is gone.
        BindMaker(bindings, 1612, [this](wxWindow& p, Item i, const wxRect& r) {
            auto* recents = new CRecentsComboBox(&p, i.m_id, m_store, L"Test:Recents", 4, r.GetPosition(), r.GetSize());
            // The store is empty in this test, so the text set here is what gives the box
            // something to show.
            recents->SetText(L"/home/games/club.krc");
            return recents;
        });
        BindMaker(bindings, 1614, [](wxWindow& p, Item i, const wxRect& r) {
            auto* glyphs = new CGlyphCombo(&p, i.m_id, r.GetPosition(), r.GetSize());
            for (int code : {1, 2, 3, 4})
                glyphs->AddGlyph(code);
            // Glyph 8 is not among the four added above, so this call adds it as a fifth item and
            // selects it.
            glyphs->SelectOrAddGlyph(8);
            return glyphs;
        });
    }

private:
    // Borrowed from the test, which declares the store before the sheet.
    CSettingsStore& m_store;
};

// The page of buttons, icon, static text and list box. It owns the bitmap that its image button
// draws from, and fills it in the constructor, before BindControls can hand out its address.
class DisplayPage : public CSheetPropertyPage {
public:
    explicit DisplayPage(CPropertySheetEx& sheet) : CSheetPropertyPage(sheet, 1620, L"DISPLAY_PAGE", Chain())
    {
        wxImage picture(28, 20);
        picture.SetRGB(wxRect(0, 0, 28, 20), 30, 90, 200);
        // Painted over the blue, so the order of the two calls matters: columns 0 to 7 end up in
        // this colour and columns 8 to 27 stay blue.
        picture.SetRGB(wxRect(0, 0, 8, 20), 255, 0, 255);
        m_picture = wxBitmap(picture);
    }

protected:
    void BindControls(CControlBindings& bindings) override
    {
        CSheetPropertyPage::BindControls(bindings);
        using Item = const CDialogItemTemplate&;
        BindMaker(bindings, 1621, [](wxWindow& p, Item i, const wxRect& r) {
            return new CAutoBoldButton(&p, i.m_id, wxString(i.m_text), r.GetPosition(), r.GetSize());
        });
        BindMaker(bindings, 1622, [this](wxWindow& p, Item i, const wxRect& r) {
            auto* button = new CImageButton(&p, i.m_id, r.GetPosition(), r.GetSize());
            // The button is given a pointer to the bitmap, which is why the bitmap is a member of
            // the page and not a local of the constructor.
            button->m_source = &m_picture;
            button->SetDrawChecked(true);
            button->SetImageRect({0, 0, 28, 20});
            button->SetCheck(1);
            return button;
        });
        BindMaker(bindings, 1623, [](wxWindow& p, Item i, const wxRect& r) {
            auto* icon = new CIconStatic(&p, i.m_id, r.GetPosition(), r.GetSize());
            // Icon 300 is looked up in the chain of test resources.
            icon->SetIconResource(300, Chain());
            return icon;
        });
        BindMaker(bindings, 1624, [](wxWindow& p, Item i, const wxRect& r) {
            // The constructor takes no window id, so this control cannot be found as 1624; the
            // test looks for kStaticExId instead. The mask keeps the low 16 bits of the style,
            // where Win32 puts the styles of the control's own class, and drops the general window
            // styles above them.
            return new CStaticEx(&p, wxString(i.m_text), i.m_style & 0xFFFF, r.GetPosition(), r.GetSize());
        });
        BindMaker(bindings, 1625, [](wxWindow& p, Item i, const wxRect& r) {
            auto* list = new CListBoxEx(&p, i.m_id, r.GetPosition(), r.GetSize());
            for (const char* line : {"1. e4 c5", "2. Nf3 d6", "3. d4 cxd4"})
                list->Append(line);
            return list;
        });
    }

private:
    wxBitmap m_picture;
};

// What the screen shows of the window, into $TALVORN_SCREENSHOT_DIR (the
// sheet's own client DC gives nothing on the virtual display).
void SaveScreenArea(wxWindow& window, const std::string& name)
{
    const char* folder = std::getenv("TALVORN_SCREENSHOT_DIR");
    // Returning here also spares an ordinary run the 600 ms wait for each page.
    if (folder == nullptr) return;
    // Let the display map and paint the sheet first.
    window.Raise();
    window.Refresh();
    window.Update();
    // Mapping and painting depend on events that arrive later, so events are dispatched for a
    // fixed time before the copy is taken.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end)
        wxYield();
    const wxRect area = window.GetScreenRect();
    wxBitmap bitmap(area.width, area.height, 24);
    {
        // The inner block ends the memory DC, and so releases the bitmap, before the bitmap is
        // converted below.
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    // The folder has to exist already, as SaveFile makes none.
    bitmap.ConvertToImage().SaveFile(wxString(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

// The virtual display repaints only the first top-level window of a process
// reliably: TALVORN_CONTROL_SHEET="DPI:PAGE" runs one combination, so each
// picture can come from a run of its own.
bool RunsCombination(int dpi, int page)
{
    const char* only = std::getenv("TALVORN_CONTROL_SHEET");
    // The text has to match exactly: "192:1" runs just the display page at 192 dpi. A value that
    // fits no combination leaves the test without a sheet to check.
    return only == nullptr || std::to_string(dpi) + ":" + std::to_string(page) == only;
}

// Builds four sheets, two resolutions times two start pages. Each is shown, photographed if asked
// for, switched to its other page and then searched for the controls of both pages.
TEST(ControlSheet, BothPagesMakeEveryControlAtEachResolution)
{
    TALVORN_REQUIRE_GUI();
    // The glyph combo takes the names of its glyphs from these strings, so they are registered
    // before a page is made.
    RegisterNagStrings();
    for (int dpi : {96, 192}) {
        CScreenInfo screen;
        screen.m_dpiX = screen.m_dpiY = dpi;
        // Set before the sheet is built, because a control such as CEditCtx takes its scaled
        // measures while it is being made.
        SetScreenInfoForTests(screen);
        // One sheet per page shown first, so each picture shows a page as it opens.
        for (int startPage : {0, 1}) {
            if (!RunsCombination(dpi, startPage)) continue;
            // Declared before the sheet and so destroyed after it: the recents box still writes
            // its list to the store when it is destroyed.
            CSettingsStore store;
            CPropertySheetEx sheet(nullptr, "Every control");
            // The pages are windows of the sheet, which destroys them, so there is no delete here.
            auto* entry = new EntryPage(sheet, store);
            auto* display = new DisplayPage(sheet);
            sheet.AddPage(*entry, "Entry");
            sheet.AddPage(*display, "Display");
            sheet.SetStartPage(startPage);
            sheet.Show();
            // The cast gives both branches a common type, since the two page classes do not
            // convert to one another.
            CSheetPropertyPage* shown = startPage == 0 ? static_cast<CSheetPropertyPage*>(entry) : display;
            shown->CreateToolBar(1520, 1520);
            talvorn::testing::PumpPending();
            // Taken before the page is switched, giving names such as control_sheet_entry_96.png.
            SaveScreenArea(sheet,
                           std::string(startPage == 0 ? "control_sheet_entry_" : "control_sheet_display_") +
                               std::to_string(dpi));
            // One minus the start page is the other page: 0 becomes 1 and 1 becomes 0. After this,
            // both pages have been shown, whichever came first.
            EXPECT_TRUE(sheet.SetActivePage(1 - startPage));
            EXPECT_EQ(sheet.GetActiveIndex(), 1 - startPage);
            talvorn::testing::PumpPending();
            for (int id : {1602, 1604, 1606, 1608, 1610, 1612, 1614})
                EXPECT_NE(entry->FindWindow(id), nullptr) << id;
            EXPECT_NE(dynamic_cast<CSpinEdit*>(entry->FindWindow(1604))->GetSpin(), nullptr);
            // Item 1624 is left out because its control has an id of its own, looked up below.
            for (int id : {1621, 1622, 1623, 1625})
                EXPECT_NE(display->FindWindow(id), nullptr) << id;
            EXPECT_NE(dynamic_cast<CStaticEx*>(display->FindWindow(WxIdFromCommand(kStaticExId))), nullptr);
            sheet.Hide();
        }
    }
    // Removes the override, which would otherwise stay in force for later tests in the same
    // process.
    SetScreenInfoForTests(std::nullopt);
}

// Records the help topics that reach the application.
struct TopicRecorder {
    // In order of arrival, so that a test can compare the whole sequence.
    std::vector<std::wstring> topics;
    TopicRecorder() { wxTheApp->Bind(EVT_SHOW_HELP_TOPIC, &TopicRecorder::OnTopic, this); }
    // Function and object must match those given to Bind. A binding left behind would have the
    // application call a recorder that no longer exists.
    ~TopicRecorder() { wxTheApp->Unbind(EVT_SHOW_HELP_TOPIC, &TopicRecorder::OnTopic, this); }
    void OnTopic(wxCommandEvent& event) { topics.push_back(event.GetString().ToStdWstring()); }
};

// Sends the help request straight from the given window, whether or not that window is visible or
// has the focus. A help event is a command event, so it climbs through the parents until one
// handles it.
void AskForHelp(wxWindow& from)
{
    wxHelpEvent help(wxEVT_HELP, from.GetId());
    // The constructor sets just the id, so the sender is filled in by hand.
    help.SetEventObject(&from);
    from.GetEventHandler()->ProcessEvent(help);
}

// Asks for help three times: from a control of the shown page, from that same control once its
// page is hidden, and from the page now shown. The second answer shows that the topic follows the
// shown page and not the sender.
TEST(ControlSheet, HelpOpensTheShownPagesTopicWhereverTheFocusStayed)
{
    TALVORN_REQUIRE_GUI();
    RegisterNagStrings();
    CSettingsStore store;
    CPropertySheetEx sheet(nullptr, "Help");
    auto* entry = new EntryPage(sheet, store);
    auto* display = new DisplayPage(sheet);
    sheet.AddPage(*entry, "Entry");
    sheet.AddPage(*display, "Display");
    sheet.SetStartPage(0);
    sheet.Show();
    talvorn::testing::PumpPending();
    wxWindow* entryControl = entry->FindWindow(1602);
    ASSERT_NE(entryControl, nullptr);
    TopicRecorder recorder;
    AskForHelp(*entryControl);
    ASSERT_TRUE(sheet.SetActivePage(1));
    talvorn::testing::PumpPending();
    // A tab chosen with the mouse leaves the focus in the page it hid.
    AskForHelp(*entryControl);
    AskForHelp(*display);
    EXPECT_EQ(recorder.topics, (std::vector<std::wstring>{L"ENTRY_PAGE", L"DISPLAY_PAGE", L"DISPLAY_PAGE"}));
    sheet.Hide();
}

} // namespace
