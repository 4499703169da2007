// The options sheet on a display: its tabs and toolbars, the Board page's
// colour chooser, the engine pages over the fake engine library, the Level
// page's refusal of time controls without a period, what Cancel leaves in
// the program's settings, and a page on its context in a sheet of its own.

#include "dialogs/ui/SettingsSheet.h"

#include "ProgramScriptResources.h"
#include "dialogs/SettingsSheetPages.h"
#include "dialogs/ui/ColorDialogEx.h"
#include "dialogs/ui/TournClockStatic.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "platform/CommandTable.h"
#include "platform/Registry.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "views/board/ui/BmpManager.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/RecentsComboBox.h"
#include "widgets/ui/SpinEdit.h"

#include <wx/frame.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace talvorn;
using talvorn::testing::CScriptedDialogs;

namespace {

const CResourceChain& Chain()
{
    // The chain is a function-local static, so it is made on the first call and every later call
    // returns the same object.
    static CResourceChain chain;
    // The comma expression runs Add for its effect and then yields true, so this static's one-time
    // initialisation adds the program's script exactly once, however many tests ask for the chain.
    static const bool added = (chain.Add(&resources::ProgramScript()), true);
    (void)added;
    return chain;
}

// Fixture for the sheet tests. Each test gets its own registry, settings store, texture manager
// and parent frame, so what one test stores never reaches the next. Sheets are locals of the test
// bodies and so are gone before TearDown destroys their parent frame and before the stores they
// refer to.
class SettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        // Three engines are registered. "Fake" and "Fake Two" name the same library, so a test can
        // change the engine's name while still talking to one fake engine; only "Fake" carries a
        // help reference. "Broken" points to a library that fails to load.
        m_registry.LoadFromText(
            "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Fake]\n@=\"" FAKE_ENGINE_PATH
            "\"\n\"HelpRef\"=\"fake-help.htm\"\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Fake Two]\n@=\"" FAKE_ENGINE_PATH "\"\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Broken]\n@=\"" INCOMPLETE_ENGINE_PATH "\"\n");
        m_frame = new wxFrame(nullptr, wxID_ANY, "options");
        m_program.SetString(L"AIKernel:EngineName", L"Fake");
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp ended before making the frame.
        if (m_frame != nullptr) m_frame->Destroy();
        // Destroy on a top-level window only schedules the deletion, so the pending work is run
        // here rather than left over for the next test.
        talvorn::testing::PumpPending();
    }
    // Gives the fake engine six options of mixed kinds. The sheet takes the options when an engine
    // is loaded, so call this before MakeSheet or before choosing the engine; an engine without
    // options gets no Parameters tab.
    void AddOptions()
    {
        m_engine.Command("option option name Depth type spin default 5 min 1 max 20");
        m_engine.Command("option option name Clear Hash type button");
        m_engine.Command("option option name Width type spin default 7 min 1 max 9");
        m_engine.Command("option option name Style type combo default v0 var v0 var v1 var v2 var v3 var v4 var v5 "
                         "var v6 var v7 var v8 var v9");
        m_engine.Command("option option name UCI_LimitStrength type check default false");
        m_engine.Command("option option name UCI_Elo type spin default 1500 min 1000 max 2800");
    }
    // Without a vector, any message the sheet reports fails the test. With one, the messages are
    // collected for the test to count; the sheet's callback keeps the pointer, so the vector must
    // outlive the sheet.
    std::unique_ptr<CSettingsSheet> MakeSheet(std::vector<std::wstring>* reports = nullptr)
    {
        const auto report = [reports](const std::wstring& message) {
            if (reports != nullptr)
                reports->push_back(message);
            else
                ADD_FAILURE() << "unexpected report";
        };
        return std::make_unique<CSettingsSheet>(m_frame, m_registry, m_program, m_manager, report, Chain());
    }
    // Asks the target for the command's state through an update probe, the route by which a
    // toolbar button or menu item would learn whether it is enabled.
    static bool Enabled(CCmdTarget& target, unsigned command)
    {
        CCmdUIProbe probe(command);
        probe.DoUpdate(target, true);
        return probe.m_enabled;
    }

    enginetest::FakeEngine m_engine;
    CRegistry m_registry;
    CSettingsStore m_program;
    // The library path does not exist, so there are no board textures to list, and the message
    // callback swallows whatever is reported about that.
    CBmpManager m_manager{L"/nonexistent/libZNTextures.so", [](const std::wstring&) {}};
    wxFrame* m_frame = nullptr;
};

TEST_F(SettingsSheetTest, OpensOnTheStoredTabWithOneToolbarPerPageAndWithoutParametersForABrokenEngine)
{
    AddOptions();
    // Index 3 is the engine page, as the check after Show confirms.
    m_program.SetInt(kSettingsActivePageKey, 3);
    auto sheet = MakeSheet();
    ASSERT_EQ(sheet->Pages().size(), 5u);
    sheet->Show();
    EXPECT_EQ(sheet->GetActivePage(), &sheet->EnginePage());
    for (int tab = 0; tab < 5; ++tab) {
        ASSERT_TRUE(sheet->SetActivePage(tab));
        // Pages get their windows only when first opened, so unmade ones are skipped. Pages
        // visited earlier stay made, and their toolbars must be hidden again: with tab 2 active,
        // those of tabs 0 and 1 are checked as well.
        for (CSheetPropertyPage* page : sheet->Pages())
            if (page->IsMade()) {
                ASSERT_NE(page->GetToolBar(), nullptr);
                EXPECT_EQ(page->GetToolBar()->IsShown(), page == sheet->GetActivePage()) << tab;
            }
    }
    sheet->Hide();

    // An engine whose library does not load: no Parameters tab, one report,
    // and a stored tab 4 that is gone opens the first.
    m_program.SetString(L"AIKernel:EngineName", L"Broken");
    m_program.SetInt(kSettingsActivePageKey, 4);
    std::vector<std::wstring> reports;
    auto broken = MakeSheet(&reports);
    EXPECT_EQ(broken->Pages().size(), 4u);
    EXPECT_EQ(reports.size(), 1u);
    broken->Show();
    EXPECT_EQ(broken->GetActiveIndex(), 0);
    broken->Hide();
}

TEST_F(SettingsSheetTest, ChoosingEnginesAddsAndRemovesTheParametersTabAndReportsABrokenLibraryOnce)
{
    AddOptions();
    std::vector<std::wstring> reports;
    auto sheet = MakeSheet(&reports);
    sheet->Show();
    ASSERT_TRUE(sheet->SetActivePage(kEngineTab));
    wxComboBox* engines = sheet->EnginePage().EngineCombo();
    ASSERT_NE(engines, nullptr);
    // SetStringSelection changes the combo without sending an event, so the event a user's choice
    // would cause is built and processed by hand; without it the sheet would never notice the new
    // engine.
    const auto choose = [&](const wchar_t* name) {
        engines->SetStringSelection(name);
        wxCommandEvent event(wxEVT_COMBOBOX, engines->GetId());
        event.SetEventObject(engines);
        engines->GetEventHandler()->ProcessEvent(event);
    };
    EXPECT_TRUE(sheet->HasParametersTab());
    // Clears the options in the shared fake library, so "Fake Two" loads properly but has nothing
    // to set. The tab then goes without a report, unlike for "Broken".
    m_engine.Command("reset");
    choose(L"Fake Two");
    EXPECT_FALSE(sheet->HasParametersTab());
    EXPECT_EQ(sheet->Working().GetString(L"AIKernel:EngineName"), L"Fake Two");
    choose(L"Broken");
    EXPECT_FALSE(sheet->HasParametersTab());
    // The single report comes from "Broken"; it names the library so that the user can tell which
    // file failed.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(L"fake_engine_incomplete"), std::wstring::npos);
    AddOptions();
    choose(L"Fake");
    EXPECT_TRUE(sheet->HasParametersTab());
    EXPECT_EQ(reports.size(), 1u);

    // ".." takes the file the file dialog confirms as the book.
    CScriptedDialogs dialogs;
    // The answer is queued before the click, because the file dialog is modal and the click does
    // not return until it has been answered.
    dialogs.Expect("book file", [](wxDialog& dialog) {
        dynamic_cast<CFileDialogEx&>(dialog).SetPathName(L"/books/main.ctb");
        return wxID_OK;
    });
    wxCommandEvent click(wxEVT_BUTTON, 366);
    sheet->EnginePage().FindWindow(366)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(sheet->EnginePage().BookPath(), L"/books/main.ctb");
    EXPECT_EQ(sheet->EnginePage().BookCombo()->GetCurrentEntry(), L"/books/main.ctb");
    sheet->Hide();
}

TEST_F(SettingsSheetTest, ParametersFormRowsEloAndSetDefaults)
{
    AddOptions();
    auto sheet = MakeSheet();
    sheet->SetSize(400, 500);
    sheet->Show();
    ASSERT_TRUE(sheet->SetActivePage(kParametersTab));
    CSpecialEngineSettingsPage& page = sheet->ParametersPage();
    // Only Depth, Width and Style become option rows. The Clear Hash button is not among them, and
    // the two UCI_ options are served by the Elo box and slider instead, so six options give three
    // controls.
    ASSERT_EQ(page.OptionControls().size(), 3u);
    EXPECT_EQ(CommandFromWxId(page.FormWindows().front()->GetId()), 40000u);
    EXPECT_NE(dynamic_cast<CSpinEdit*>(page.OptionControls()[0]), nullptr);
    EXPECT_NE(dynamic_cast<CSpinEdit*>(page.OptionControls()[1]), nullptr);
    ASSERT_NE(page.EloSlider(), nullptr);
    EXPECT_TRUE(page.EloSlider()->IsShown());
    EXPECT_EQ(page.EloSlider()->GetValue(), 1500);

    // SetValue moves the slider silently, so OnSliderMoved is called directly. It snaps the value
    // to a multiple of 25: 1837 becomes 73 x 25 = 1825, and the label takes the snapped figure,
    // not the raw one.
    page.EloSlider()->SetValue(1837);
    page.OnSliderMoved();
    EXPECT_EQ(page.EloSlider()->GetValue(), 1825);
    EXPECT_EQ(page.LimitEloBox()->GetLabel(), "Simulate 1825 Elo");
    // The command is available only while a value differs from its default. Running it puts the
    // slider back to 1500, the default the engine gave, and so disables the command again.
    EXPECT_TRUE(page.SetDefaultsEnabled());
    page.OnCmdMsg(ID_SET_DEFAULTS, CN_COMMAND, nullptr);
    EXPECT_FALSE(page.SetDefaultsEnabled());
    EXPECT_EQ(page.EloSlider()->GetValue(), 1500);

    // The text and combo rows follow the page's width.
    wxWindow* combo = page.OptionControls()[2];
    const int before = combo->GetRect().GetRight();
    page.SetSize(page.GetSize().x + 100, page.GetSize().y);
    EXPECT_GT(combo->GetRect().GetRight(), before);
    // GetRight is the last pixel inside the rectangle, hence the + 1 to get the edge. At a scale
    // of 1 and a panel 400 wide, the combo's last pixel is 391, which leaves a margin of 8.
    EXPECT_EQ(combo->GetRect().GetRight() + 1, page.FormPanel()->GetClientSize().x - ScaleX(8));

    // The engine's own help reference goes to the desktop viewer.
    std::wstring opened;
    // Replacing the hook catches the target, so the test starts no viewer on the desktop.
    page.m_openHelpRef = [&](const std::wstring& target) { opened = target; };
    page.OnHelp();
    EXPECT_EQ(opened, L"fake-help.htm");
    sheet->Hide();
}

TEST_F(SettingsSheetTest, LevelPageStaysWhenTimeControlsHaveNoPeriod)
{
    std::vector<std::wstring> reports;
    auto sheet = MakeSheet(&reports);
    sheet->Show();
    ASSERT_TRUE(sheet->SetActivePage(kLevelTab));
    CClockParamsPage& level = sheet->LevelPage();
    // No level is stored in the fixture's settings, so the page opens with no type chosen.
    EXPECT_EQ(level.SelectedType(), std::nullopt);
    level.TypeCombo()->SetSelection(3);
    level.OnTypeChosen();
    ASSERT_EQ(level.SelectedType(), kLevelTimeControls);
    CTournClockStatic* tournament = level.Tournament();
    ASSERT_NE(tournament, nullptr);
    EXPECT_TRUE(tournament->IsShown());
    // Zero minutes in every row means that no period is left. ChangeValue sets the text without
    // sending a text event.
    for (CTimeControlStatic* row : tournament->Rows())
        row->MinutesEdit()->ChangeValue("0");
    // Changing tabs first asks the current page to save. The refusal must keep the page active,
    // report once and write nothing to the working copy, which is why the mode entry is still
    // absent below.
    EXPECT_FALSE(sheet->SetActivePage(kBoardTab));
    EXPECT_EQ(sheet->GetActivePage(), &level);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(sheet->Working().FindEntry(L"AIKernel:AIMode"), nullptr);
    // One row with time is enough; the other rows still hold zero and do not block the save.
    tournament->Rows()[0]->MinutesEdit()->ChangeValue("5");
    EXPECT_TRUE(sheet->SetActivePage(kBoardTab));
    EXPECT_TRUE(CAIMode::FromBlob(sheet->Working().GetBlob(L"AIKernel:AIMode")).m_type == CAIMode::kTimeControl);
    sheet->Hide();
}

// A fixed time outside 1-300 s keeps the page, with a message; a value
// within the range is stored.
TEST_F(SettingsSheetTest, LevelPageStaysWhenTheFixedTimeIsOutOfRange)
{
    std::vector<std::wstring> reports;
    auto sheet = MakeSheet(&reports);
    sheet->Show();
    ASSERT_TRUE(sheet->SetActivePage(kLevelTab));
    CClockParamsPage& level = sheet->LevelPage();
    level.TypeCombo()->SetSelection(0);
    level.OnTypeChosen();
    ASSERT_EQ(level.SelectedType(), kLevelFixedTime);
    auto* seconds = dynamic_cast<wxTextCtrl*>(level.FindWindow(1100));
    ASSERT_NE(seconds, nullptr);
    // The values cover a number too large for 32 bits, a negative, text that is no number, and the
    // first value beyond each end of the range. Each must be refused with one report, which gives
    // the five counted below.
    for (const char* text : {"99999999999", "-5", "abc", "0", "301"}) {
        seconds->ChangeValue(text);
        EXPECT_FALSE(sheet->SetActivePage(kBoardTab)) << text;
        EXPECT_EQ(sheet->GetActivePage(), &level) << text;
    }
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports.back(), L"Enter a number from 1 to 300.");
    EXPECT_EQ(sheet->Working().FindEntry(L"AIKernel:AIMode"), nullptr);
    seconds->ChangeValue("300");
    EXPECT_TRUE(sheet->SetActivePage(kBoardTab));
    // The edit holds seconds and the mode holds milliseconds, so the upper limit of 300 is stored
    // as 300000.
    EXPECT_EQ(CAIMode::FromBlob(sheet->Working().GetBlob(L"AIKernel:AIMode")).m_moveTime, 300000);
    sheet->Hide();
}

// The text shown right of the edit on its row (its unit), empty without one.
std::wstring UnitRightOf(wxWindow& page, int editId)
{
    const wxWindow* edit = page.FindWindow(editId);
    // A missing or hidden edit counts as having no unit, so the caller needs no separate check.
    if (edit == nullptr || !edit->IsShown()) return L"";
    const wxRect row = edit->GetRect();
    for (const wxWindow* child : edit->GetParent()->GetChildren()) {
        const auto* text = dynamic_cast<const wxStaticText*>(child);
        const wxRect rect = child->GetRect();
        // A label belongs to the edit if it starts to the right of it and overlaps it vertically.
        // For an edit at x 100 to 139 and y 50 to 69, a label at x 145 and y 53 to 66 matches,
        // while one starting at y 80 does not. The first match in child order is returned, not the
        // nearest.
        if (text != nullptr && text->IsShown() && rect.x > row.GetRight() && rect.y < row.GetBottom() &&
            rect.GetBottom() > row.y)
            return text->GetLabel().ToStdWstring();
    }
    return L"";
}

TEST_F(SettingsSheetTest, LevelValuesShowTheirUnits)
{
    auto sheet = MakeSheet();
    sheet->Show();
    ASSERT_TRUE(sheet->SetActivePage(kLevelTab));
    CClockParamsPage& level = sheet->LevelPage();
    constexpr int kSecondsEdit = 1100, kMinutesEdit = 1098, kIncrementEdit = 1099, kDepthEdit = 1101;
    struct Case {
        int typeItem;
        std::vector<std::pair<int, std::wstring>> units;
    };
    for (const Case& shown :
         {Case{0, {{kSecondsEdit, L"s"}}}, Case{2, {{kMinutesEdit, L"min"}, {kIncrementEdit, L"s"}}},
          Case{1, {{kDepthEdit, L""}}}}) {
        level.TypeCombo()->SetSelection(shown.typeItem);
        level.OnTypeChosen();
        for (const auto& [edit, unit] : shown.units)
            EXPECT_EQ(UnitRightOf(level, edit), unit) << shown.typeItem << " " << edit;
        // No unit is left of another type's hidden edit.
        size_t units = 0;
        // UnitRightOf returns nothing for a hidden edit, so it cannot notice a unit label that
        // stayed behind. Counting the visible unit labels in the whole area does.
        for (const wxWindow* child : level.ControlArea().GetChildren())
            if (const auto* text = dynamic_cast<const wxStaticText*>(child);
                text != nullptr && text->IsShown() && (text->GetLabel() == "s" || text->GetLabel() == "min"))
                ++units;
        // Type item 1 lists one edit with an empty unit, so its list has size 1 although no label
        // is expected; hence the special case of 0.
        EXPECT_EQ(units, shown.typeItem == 1 ? 0u : shown.units.size()) << shown.typeItem;
    }
    sheet->Hide();
}

TEST_F(SettingsSheetTest, OpensAtTheSizeLeftAndKeepsItWhenTheWorkingCopyIsTakenOver)
{
    m_program.SetInt(L"SettingsSheet:Width", 520);
    m_program.SetInt(L"SettingsSheet:Height", 560);
    auto sheet = MakeSheet();
    wxSize opened;
    CScriptedDialogs dialogs;
    // This runs while Ask shows the sheet. The opening size is read before the dialog is resized,
    // so both the restored and the newly left size can be checked.
    dialogs.Expect("sheet", [&](wxDialog& dialog) {
        opened = dialog.GetSize();
        dialog.SetSize(500, 540);
        return wxID_OK;
    });
    const std::optional<CSettingsStore> working = sheet->Ask();
    EXPECT_EQ(opened, wxSize(520, 560));
    // What the caller keeps on OK is the working copy.
    ASSERT_TRUE(working.has_value());
    EXPECT_EQ(working->GetInt(L"SettingsSheet:Width", 0), 500);
    EXPECT_EQ(working->GetInt(L"SettingsSheet:Height", 0), 540);
    // The size must be in both stores. If only the program's settings had it, a caller replacing
    // them with the returned working copy would bring back the old 520.
    EXPECT_EQ(m_program.GetInt(L"SettingsSheet:Width", 0), 500);
}

TEST_F(SettingsSheetTest, ColourChooserOffersGreysAndCancelChangesOnlyCustomColoursActivePageAndBookRecents)
{
    AddOptions();
    m_program.SetInt(L"Engine:Hash", 3);
    // A full copy taken before the sheet exists, against which each entry is compared after
    // Cancel.
    const CSettingsStore before = m_program;
    std::vector<wxColour> offered;
    {
        auto sheet = MakeSheet();
        CScriptedDialogs dialogs;
        // The colour chooser opens from inside this handler, so its own answer is queued second,
        // and both are in place before Ask starts.
        dialogs.Expect("sheet", [&](wxDialog&) {
            // Every page loads and saves into the working copy.
            for (int tab : {kBoardTab, kLevelTab, kInputTab, kParametersTab, kEngineTab})
                EXPECT_TRUE(sheet->SetActivePage(tab)) << tab;
            // The typed book path enters the recents when the next line leaves the engine page.
            // That same line makes the Board page the last active tab, which is the one stored at
            // the end.
            sheet->EnginePage().BookCombo()->SetText(L"/books/other.ctb");
            EXPECT_TRUE(sheet->SetActivePage(kBoardTab));
            CBoardSettingsPage& board = sheet->BoardPage();
            // The stored board 0 is not among the (empty) textures: nothing
            // selected, and the colour commands wait for "Plain Colours".
            EXPECT_EQ(board.BoardCombo()->GetSelection(), wxNOT_FOUND);
            EXPECT_FALSE(Enabled(board, ID_DARK_SQUARE_COLOUR));
            board.BoardCombo()->SetSelection(static_cast<int>(board.BoardCombo()->GetCount()) - 1);
            EXPECT_TRUE(Enabled(board, ID_DARK_SQUARE_COLOUR));
            EXPECT_TRUE(Enabled(board, ID_LIGHT_SQUARE_COLOUR));
            board.OnCmdMsg(ID_DARK_SQUARE_COLOUR, CN_COMMAND, nullptr);
            // The stored colour has red in the lowest byte: the chosen red 0x40, green 0x20 and
            // blue 0x10 become 0x102040.
            EXPECT_EQ(m_manager.m_darkColour, 0x102040u);
            // 64 bytes are 16 custom colours of 4 bytes each.
            EXPECT_EQ(sheet->Working().GetBlob(kCustomColoursKey).size(), 64u);
            return wxID_CANCEL;
        });
        dialogs.Expect("colour chooser", [&](wxDialog& dialog) {
            auto& chooser = dynamic_cast<wxColourDialog&>(dialog);
            for (int k = 0; k < 16; ++k)
                offered.push_back(chooser.GetColourData().GetCustomColour(k));
            chooser.GetColourData().SetColour(wxColour(0x40, 0x20, 0x10));
            return static_cast<int>(wxID_OK);
        });
        EXPECT_FALSE(sheet->Ask().has_value());
        // The pages did write to the working copy, where the hash is now 1, while the program's
        // own 3 must survive. Without this the check on Cancel could pass simply because nothing
        // had been saved anywhere.
        EXPECT_EQ(sheet->Working().GetInt(L"Engine:Hash", 0), 1);
        // The sheet is destroyed and pending events are run before the comparison, so anything
        // written while it closes is counted too.
        sheet.reset();
        talvorn::testing::PumpPending();
    }
    ASSERT_EQ(offered.size(), 16u);
    // The 16 custom colours offered at first run from black to white in steps of 17: entry 5 is 5
    // x 17 = 85 and entry 15 is 255.
    EXPECT_EQ(offered[0], wxColour(0, 0, 0));
    EXPECT_EQ(offered[5], wxColour(85, 85, 85));
    EXPECT_EQ(offered[15], wxColour(255, 255, 255));
    std::set<std::wstring> changed;
    m_program.ForEach([&](const std::wstring& key, const CSettingValue& value) {
        const CSettingValue* old = before.FindEntry(key);
        // An entry counts as changed if it is new or if its type or any of its three value fields
        // differs.
        if (old == nullptr || old->m_type != value.m_type || old->m_int != value.m_int || old->m_text != value.m_text ||
            old->m_block != value.m_block)
            changed.insert(key);
    });
    // The sheet's size is kept as its tab is.
    EXPECT_EQ(changed,
              (std::set<std::wstring>{kCustomColoursKey, kSettingsActivePageKey, L"Book:Recents",
                                      L"SettingsSheet:Width", L"SettingsSheet:Height"}));
    EXPECT_EQ(m_program.GetBlob(kCustomColoursKey).size(), 64u);
    EXPECT_EQ(m_program.GetInt(kSettingsActivePageKey, -1), kBoardTab);
}

TEST_F(SettingsSheetTest, EnginePageWorksFromItsContextInAPlainSheet)
{
    CSettingsPageContext context{m_registry, Chain()};
    // The page edits this copy; the program's settings are reachable only through the separate
    // pointer below.
    context.m_working = m_program;
    context.m_program = &m_program;
    std::vector<std::wstring> chosen;
    // Stands in for the options sheet's reaction to a chosen engine, so the page can be tested
    // without tabs being added or removed.
    context.m_onEngineChosen = [&](const std::wstring& name) { chosen.push_back(name); };
    CPropertySheetEx sheet(m_frame, "plain");
    auto* page = new CGeneralEngineSettingsPage(sheet, context);
    sheet.AddPage(*page, "Engine");
    sheet.Show();
    wxComboBox* engines = page->EngineCombo();
    ASSERT_NE(engines, nullptr);
    EXPECT_EQ(engines->GetStringSelection(), "Fake");
    engines->SetStringSelection("Fake Two");
    wxCommandEvent event(wxEVT_COMBOBOX, engines->GetId());
    event.SetEventObject(engines);
    engines->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(chosen, std::vector<std::wstring>{L"Fake Two"});
    // The choice goes into the context's working copy alone, and the program still names the old
    // engine, so dropping the context would discard the change.
    EXPECT_EQ(context.m_working.GetString(L"AIKernel:EngineName"), L"Fake Two");
    EXPECT_EQ(m_program.GetString(L"AIKernel:EngineName"), L"Fake");
    sheet.Hide();
}

} // namespace

// Each level type shows its own fields once chosen, with a size and a place
// the toolkit gave them: fields first shown after the page had shown (in its
// scrolled panel) were left unplaced and so unseen.
TEST_F(SettingsSheetTest, EachLevelTypeShowsItsFields)
{
    auto sheet = MakeSheet();
    sheet->Show();
    ASSERT_TRUE(sheet->SetActivePage(kLevelTab));
    // Lets the page finish appearing before a type is chosen, so that the fields are first shown
    // on a page already on display.
    talvorn::testing::PumpPending();
    CClockParamsPage& level = sheet->LevelPage();
    struct Case {
        int typeItem;
        std::vector<int> fields;
    };
    // Item 2 comes twice, so fields that were shown, hidden by other types and then shown again
    // are tested as well.
    for (const Case& type : {Case{0, {1148, 1100}}, Case{2, {1094, 1098, 1095, 1099}}, Case{3, {1146}},
                             Case{1, {1149, 1101}}, Case{2, {1094, 1098, 1095, 1099}}}) {
        level.TypeCombo()->SetSelection(type.typeItem);
        level.OnTypeChosen();
        for (const int id : type.fields) {
            const wxWindow* field = level.FindWindow(id);
            ASSERT_NE(field, nullptr) << id;
            // IsShownOnScreen also requires every parent to be visible, which IsShown alone would
            // not tell.
            EXPECT_TRUE(field->IsShownOnScreen()) << type.typeItem << " " << id;
            EXPECT_FALSE(field->GetRect().IsEmpty()) << type.typeItem << " " << id;
            // The toolkit places windows while events are handled, not within OnTypeChosen, so the
            // test pumps events for up to two seconds until the field has its place.
            EXPECT_TRUE(talvorn::testing::PumpUntil([field] { return talvorn::testing::PlacedByToolkit(*field); },
                                                    std::chrono::milliseconds(2000)))
                << "type " << type.typeItem << ": field " << id << " has no place on screen";
        }
    }
    sheet->Hide();
}
