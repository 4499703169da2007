/*
 * Exercises the edit control and the combo boxes for paths, filters, recent files and glyphs,
 * without a user. Setting a selection from code raises no event in wxWidgets, so the tests set the
 * state first and then send the control the event a user's choice would cause. What the controls
 * report to their parent is collected by handlers bound on the frame. The clipboard, the file
 * check and the error message are replaced by functions of the test.
 */
#include "widgets/ui/EditCtx.h"
#include "widgets/ui/FilterComboBox.h"
#include "widgets/ui/GlyphCombo.h"
#include "widgets/ui/PathComboBox.h"
#include "widgets/ui/RecentsComboBox.h"
#include "core/chess/NagText.h"
#include "core/util/StringTable.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/frame.h>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace talvorn;
using talvorn::testing::PumpUntil;

namespace {

// Collects the enabled ones among six edit commands. Comparing the whole set also catches a
// command that is on when it should be off.
std::set<unsigned> EnabledEditCommands(CCmdTarget& target)
{
    std::set<unsigned> on;
    for (unsigned command : {ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL, ID_EDIT_PASTE, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_UNDO})
        if (IsCommandEnabled(target, command)) on.insert(command);
    return on;
}

TEST(EditCtx, ReadOnlyMenuAndCommandsOnTheText)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "edit");
    auto* edit = new CEditCtx(&frame, 1401, "some text", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    // Keeps the result independent of the real clipboard. With text always on offer, paste being
    // off below is due to the read-only state.
    edit->Commands().m_clipboardHasText = [] { return true; };
    edit->SetSelection(0, 4);
    EXPECT_EQ(EnabledEditCommands(edit->Commands()), (std::set<unsigned>{ID_EDIT_COPY, ID_EDIT_SELECT_ALL}));
    edit->SetEditable(true);
    // An empty selection: nothing to cut, copy or clear, and nothing typed yet that could be
    // undone.
    edit->SetSelection(2, 2);
    EXPECT_EQ(EnabledEditCommands(edit->Commands()), (std::set<unsigned>{ID_EDIT_SELECT_ALL, ID_EDIT_PASTE}));
    wxCommandEvent selectAll(wxEVT_MENU, WxIdFromCommand(ID_EDIT_SELECT_ALL));
    edit->GetEventHandler()->ProcessEvent(selectAll);
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    // "some text" has nine characters, so the whole text is selected, and the clear command below
    // empties the field.
    EXPECT_EQ(to - from, 9);
    wxCommandEvent clear(wxEVT_MENU, WxIdFromCommand(ID_EDIT_CLEAR));
    edit->GetEventHandler()->ProcessEvent(clear);
    EXPECT_TRUE(edit->GetValue().empty());
}

TEST(EditCtx, TextOfSeveralLinesKeepsOffTheFrameByAScaledMargin)
{
    TALVORN_REQUIRE_GUI();
    CScreenInfo screen;
    screen.m_dpiX = screen.m_dpiY = 192;
    // Needed just while the control is made, when it takes its margin, and removed right after. At
    // 192 dpi, twice the usual 96, the expected 6 pixels correspond to 3.
    SetScreenInfoForTests(screen);
    wxFrame frame(nullptr, wxID_ANY, "edit");
    auto* edit = new CEditCtx(&frame, 1402, "some\ntext", wxDefaultPosition, wxSize(200, 80), wxTE_MULTILINE);
    SetScreenInfoForTests(std::nullopt);
    // What the toolkit's text view was told (its C interface, as the control uses it).
    using GetMargin = int (*)(void*);
    // Looks the function up by name among the libraries already loaded, so the test needs no GTK
    // headers. A null result is caught by the assertion before the call.
    const auto left = reinterpret_cast<GetMargin>(dlsym(RTLD_DEFAULT, "gtk_text_view_get_left_margin"));
    const auto right = reinterpret_cast<GetMargin>(dlsym(RTLD_DEFAULT, "gtk_text_view_get_right_margin"));
    ASSERT_TRUE(left != nullptr && right != nullptr);
    // For a field of several lines this is the text view itself and not the scrolled window around
    // it.
    EXPECT_EQ(left(edit->GetConnectWidget()), 6);
    EXPECT_EQ(right(edit->GetConnectWidget()), 6);
}

TEST(PathComboBox, TwoLevelsGiveThreeItemsAndTheDeviceItemTheRoot)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "path");
    auto* combo = new CPathComboBox(&frame, 1170, L"/home/games", L"Pocket");
    // The device item stands for the root, followed by one item each for "home" and "games".
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetString(0), "Pocket");
    EXPECT_EQ(combo->GetString(2), "games");
    EXPECT_EQ(combo->GetValue(), "/home/games"); // the field shows the whole path
    std::vector<std::pair<std::wstring, int>> changes;
    // The event carries the new path as its string and the id of the combo box as its number.
    frame.Bind(EVT_FOLDER_CHANGED,
               [&](wxCommandEvent& event) { changes.emplace_back(event.GetString().ToStdWstring(), event.GetInt()); });
    combo->SetSelection(0);
    wxCommandEvent select(wxEVT_COMBOBOX, 1170);
    combo->GetEventHandler()->ProcessEvent(select);
    // The report may come by way of the event queue, so events are dispatched until it is there.
    ASSERT_TRUE(PumpUntil([&] { return !changes.empty(); }));
    // The root is an empty path in the event and in GetCurrentPath, while the field shows it as
    // "/".
    EXPECT_EQ(changes[0], (std::pair<std::wstring, int>{L"", 1170}));
    EXPECT_EQ(combo->GetCurrentPath(), L"");
    EXPECT_EQ(combo->GetCount(), 1u);
    EXPECT_EQ(combo->GetValue(), "/");
}

TEST(FilterComboBox, DescriptionsShownAndNoSelectionMeansAllFiles)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "filter");
    // The last argument is the starting index, here the second filter.
    auto* combo = new CFilterComboBox(&frame, 1171, L"Games (*.krc)|*.krc|All (*.*)|*.*||", 1);
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetCurrentPattern(), L"*.*");
    combo->SetSelection(0);
    EXPECT_EQ(combo->GetCurrentPattern(), L"*.krc");
    combo->SetSelection(wxNOT_FOUND);
    EXPECT_EQ(combo->GetCurrentPattern(), L"*.*");
}

TEST(RecentsComboBox, LoadsChoosesReportsMissingFilesAndSavesWhenDestroyed)
{
    TALVORN_REQUIRE_GUI();
    // The message for a missing file; %1 is replaced by its path, as the error expected below
    // shows.
    RegisterString(101, L"The file %1 was not found.");
    CSettingsStore store;
    const auto blob = SaveStringListToBlob({L"/g/a.krc", L"/g/b.krc", L"/g/c.krc"});
    store.SetBlob(L"DBDialog:Recents", blob.data(), blob.size());
    wxFrame frame(nullptr, wxID_ANY, "recents");
    // The 2 is the greatest number of entries, so c.krc is dropped on loading.
    auto* combo = new CRecentsComboBox(&frame, 1172, store, L"DBDialog:Recents", 2);
    EXPECT_EQ(combo->GetCount(), 2u); // cut to the maximum
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    std::vector<std::wstring> errors;
    // Of the stored files just a.krc counts as present, whatever is on the disk.
    combo->m_fileExists = [](const std::wstring& path) { return path == L"/g/a.krc"; };
    combo->m_showError = [&](const std::wstring& message) { errors.push_back(message); };
    int chosen = 0;
    frame.Bind(EVT_RECENT_CHOSEN, [&](wxCommandEvent&) { ++chosen; });

    combo->SetSelection(1); // b.krc is missing
    wxCommandEvent select(wxEVT_COMBOBOX, 1172);
    combo->GetEventHandler()->ProcessEvent(select);
    // Choosing a missing file gives the message and takes the entry out of the list.
    EXPECT_EQ(errors, std::vector<std::wstring>{L"The file /g/b.krc was not found."});
    EXPECT_EQ(combo->List().Entries(), std::vector<std::wstring>{L"/g/a.krc"});
    // New text goes to the front, which moves a.krc to index 1, the one selected next.
    combo->SetText(L"http://example.org/x.pgn");
    EXPECT_EQ(combo->GetString(0), "http://example.org/x.pgn");
    combo->SetSelection(1);
    combo->GetEventHandler()->ProcessEvent(select);
    // One and not two: the missing b.krc was never reported as chosen.
    EXPECT_TRUE(PumpUntil([&] { return chosen == 1; }));
    EXPECT_EQ(combo->GetCurrentEntry(), L"/g/a.krc");
    // Destroying a child window deletes it at once, so the list is already in the store on the
    // next line and the pointer must not be used again.
    combo->Destroy();
    std::vector<std::wstring> saved;
    LoadStringListFromBlob(store.GetBlob(L"DBDialog:Recents"), saved);
    EXPECT_EQ(saved, (std::vector<std::wstring>{L"/g/a.krc", L"http://example.org/x.pgn"}));
}

TEST(GlyphCombo, SelectOrAddGlyph)
{
    TALVORN_REQUIRE_GUI();
    RegisterNagStrings();
    wxFrame frame(nullptr, wxID_ANY, "glyphs");
    auto* combo = new CGlyphCombo(&frame, 1173);
    // The return value tells whether the glyph was added: nonzero for a new item, 0 when it was
    // already there.
    EXPECT_NE(combo->SelectOrAddGlyph(8), 0);
    EXPECT_EQ(combo->GetStringSelection(), "Only Move");
    EXPECT_EQ(combo->SelectOrAddGlyph(8), 0); // there already: selected, nothing added
    EXPECT_NE(combo->SelectOrAddGlyph(1), 0);
    EXPECT_EQ(combo->GetStringSelection(), "!");
    EXPECT_EQ(combo->GetSelectedGlyph(), 1);
    EXPECT_EQ(combo->GetCount(), 2u);
}

} // namespace
