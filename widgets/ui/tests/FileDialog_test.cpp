/*
 * Runs the file list and the open and save dialogs against a real temporary folder. Each dialog is
 * shown with DoModal while a CScriptedDialogs answers in place of the user: a scripted function
 * works on the dialog's fields, checks them and returns the button to end with. Messages and name
 * prompts that a dialog opens meanwhile take the next answers in turn, so the answers are queued
 * before DoModal in the order in which the windows appear. The dialogs of one test share its
 * settings store, which is how a later one sees what an earlier one kept.
 */
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/FileListCtrl.h"
#include "widgets/ui/FilterComboBox.h"
#include "widgets/ui/PathComboBox.h"
#include "widgets/ui/SortHeaderCtrl.h"
#include "platform/CommandTable.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include "widgets/ui/tests/ControlsTestChain.h"

#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace file_dialog_test {

using namespace talvorn;
using talvorn::testing::CScriptedDialogs;
using talvorn::testing::PumpUntil;
namespace fs = std::filesystem;

namespace {

CResourceChain& Chain() { return talvorn::testing::ControlsTestChain(); }

// A temporary folder with two subfolders and a few files.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        // The process id keeps test programs that run side by side out of each other's folders.
        m_root = fs::temp_directory_path() / ("filedialog-" + std::to_string(getpid()));
        // Clears what an interrupted run with the same id may have left.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "alpha");
        fs::create_directories(m_root / "beta" / "inner");
        // The text is seven bytes long, which the size column later shows as "7b".
        for (const char* name : {"one.pgn", "two.pgn", "notes.txt"})
            std::ofstream(m_root / name) << "1. e4 *";
        m_frame = new wxFrame(nullptr, wxID_ANY, "files");
    }
    void TearDown() override
    {
        // Null when SetUp ended before making the frame, since TearDown runs even then. Destroying
        // a top-level window is put off until events are handled, so they are pumped before the
        // folders are removed.
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
        fs::remove_all(m_root);
    }
    // Gives a path below the temporary root in the wide form that the list and the dialogs return.
    std::wstring Path(const char* relative) const { return (m_root / relative).wstring(); }

    fs::path m_root;
    wxFrame* m_frame = nullptr;
    // New for each test, so nothing kept by one test reaches another.
    CSettingsStore m_settings;
};

// Index 0 shows the games and index 1 all files; the tests refer to these numbers.
const std::wstring kFilter = L"Games (*.pgn)|*.pgn|All Files (*.*)|*.*||";

TEST_F(FileDialogTest, UpIsOffAtTheRootAndSelectsTheFolderLeft)
{
    auto* list = new CFileListCtrl(m_frame, 8003, wxPoint(0, 0), wxSize(400, 300), Chain());
    list->SetPatternList(L"*.pgn");
    // The empty path is the root, which has no folder above it.
    list->SetFolder(L"");
    EXPECT_FALSE(IsCommandEnabled(*list, ID_FOLDER_UP));
    list->SetFolder(Path("beta/inner"));
    EXPECT_TRUE(IsCommandEnabled(*list, ID_FOLDER_UP));
    std::vector<std::wstring> folders;
    // Bound after the SetFolder calls, so the record holds just the two steps up.
    m_frame->Bind(EVT_FOLDER_CHANGED,
                  [&](wxCommandEvent& event) { folders.push_back(event.GetString().ToStdWstring()); });
    list->ExecuteCommand(ID_FOLDER_UP);
    EXPECT_EQ(list->GetFolder(), Path("beta"));
    list->ExecuteCommand(ID_FOLDER_UP);
    EXPECT_EQ(list->GetFolder(), m_root.wstring());
    ASSERT_GE(list->GetSelection(), 0);
    EXPECT_EQ(list->GetEntries()[list->GetSelection()].name, L"beta");
    EXPECT_EQ(folders, (std::vector<std::wstring>{Path("beta"), m_root.wstring()}));
    // Folders first, then the matching files; a tap on the type title sorts by type.
    ASSERT_EQ(list->GetItemCount(), 4);
    // The four rows are alpha, beta, one.pgn and two.pgn; notes.txt does not match the pattern.
    EXPECT_EQ(list->GetCell(0, kNameColumn).m_text, L"alpha");
    EXPECT_EQ(list->GetCell(2, kNameColumn).m_text, L"one.pgn");
    EXPECT_EQ(list->GetCell(2, kSizeColumn).m_text, L"7b");
    EXPECT_EQ(list->GetCell(2, kTypeColumn).m_text, L"PGN File");
    {
        // The date and time are shown whole: the columns take the width of what they show.
        wxClientDC dc(list);
        // A new DC does not measure with the list's own font until it is set, and the widths could
        // not be compared.
        dc.SetFont(list->GetFont());
        EXPECT_GT(list->GetColumnWidth(kDateColumn), dc.GetTextExtent(list->GetCell(2, kDateColumn).m_text).x);
    }
    list->OnColumnClick(kNameColumn); // the sort column again: descending
    // Descending order turns the whole list round, folders included: two.pgn, one.pgn, beta,
    // alpha.
    EXPECT_EQ(list->GetCell(0, kNameColumn).m_text, L"two.pgn");
    // The selection follows the entry and not the row: beta moves from row 1 to row 2.
    EXPECT_EQ(list->GetEntries()[list->GetSelection()].name, L"beta"); // still selected
    // A tap on a folder opens it.
    list->OnActivate(list->GetSelection());
    EXPECT_EQ(list->GetFolder(), Path("beta"));
}

// Shows three dialogs of the same name in turn. OK keeps the folder and the file type; cancel
// keeps the type but not the folder the user moved to.
TEST_F(FileDialogTest, ACancelledDialogReopensAtTheFolderOfTheLastOk)
{
    CScriptedDialogs script;
    // The function runs when the dialog is shown, and what it returns becomes the result of
    // DoModal.
    script.Expect("chosen", [&](wxDialog& dialog) {
        auto& files = dynamic_cast<CFileDialogEx&>(dialog);
        EXPECT_EQ(files.GetOkButton() != nullptr && files.GetOkButton()->IsShown(), false); // open mode
        // The file need not exist. On OK its folder, beta/inner, is what gets stored.
        files.SetPathName(Path("beta/inner/x.pgn"));
        return static_cast<int>(wxID_OK);
    });
    // The first argument is the prefix of the settings entries, so dialogs with different names
    // keep different folders.
    CFileDialogEx first(L"LoadDBDialog", false, kFilter, m_frame, m_settings, Chain());
    EXPECT_EQ(first.DoModal(), wxID_OK);
    EXPECT_EQ(first.GetPathName(), Path("beta/inner/x.pgn"));
    EXPECT_EQ(m_settings.GetString(L"LoadDBDialog:InitialDir"), Path("beta/inner"));

    script.Expect("moved and cancelled", [&](wxDialog& dialog) {
        auto& files = dynamic_cast<CFileDialogEx&>(dialog);
        EXPECT_EQ(files.GetList()->GetFolder(), Path("beta/inner"));
        files.GetList()->SetFolder(Path("alpha"));
        files.GetTypeCombo()->SetSelection(1);
        return static_cast<int>(wxID_CANCEL);
    });
    CFileDialogEx second(L"LoadDBDialog", false, kFilter, m_frame, m_settings, Chain());
    EXPECT_EQ(second.DoModal(), wxID_CANCEL);
    EXPECT_EQ(m_settings.GetString(L"LoadDBDialog:InitialDir"), Path("beta/inner"));
    EXPECT_EQ(m_settings.GetInt(L"LoadDBDialog:FilterIndex", 0), 1); // the type is kept either way

    script.Expect("reopened", [&](wxDialog& dialog) {
        auto& files = dynamic_cast<CFileDialogEx&>(dialog);
        EXPECT_EQ(files.GetList()->GetFolder(), Path("beta/inner"));
        EXPECT_EQ(files.GetFolderCombo()->GetCurrentPath(), Path("beta/inner"));
        // The type chosen in the cancelled dialog, index 1, is back.
        EXPECT_EQ(files.GetList()->GetPatternList(), L"*.*");
        return static_cast<int>(wxID_CANCEL);
    });
    CFileDialogEx third(L"LoadDBDialog", false, kFilter, m_frame, m_settings, Chain());
    third.DoModal();
}

TEST_F(FileDialogTest, SaveModeRefusesIllegalNamesAndTakesTheTypesExtension)
{
    CScriptedDialogs script;
    script.Expect("save", [&](wxDialog& dialog) {
        auto& files = dynamic_cast<CFileDialogEx&>(dialog);
        EXPECT_TRUE(files.GetOkButton() != nullptr && files.GetOkButton()->IsShown());
        files.GetList()->SetFolder(m_root.wstring());
        auto* name = dynamic_cast<wxTextCtrl*>(files.FindWindow(CFileDialogEx::kNameEditId));
        EXPECT_TRUE(name != nullptr && name->IsShown());
        // "a/b" names a folder that does not exist and the second name is empty. Each is refused
        // with one message, which uses up one of the two answers queued below.
        for (const wchar_t* refused : {L"a/b", L""}) {
            name->ChangeValue(refused);
            // Called through wxWindow, where the method is public. False means that the dialog
            // does not close.
            EXPECT_FALSE(static_cast<wxWindow&>(files).TransferDataFromWindow())
                << refused; // a message, and the dialog stays
        }
        name->ChangeValue("game.txt");
        // The chosen type is *.pgn, so game.txt is accepted and comes back as game.pgn.
        EXPECT_TRUE(static_cast<wxWindow&>(files).TransferDataFromWindow());
        if (std::getenv("TALVORN_SCREENSHOT_DIR") != nullptr) {
            // A running loop maps and paints the window.
            wxGUIEventLoop loop;
            wxEventLoopActivator active(&loop);
            files.SetSize(480, 560);
            files.Show();
            // The condition is never met, so this dispatches events for the full 1.5 seconds and
            // the window gets painted.
            talvorn::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(1500));
            talvorn::testing::SaveScreenshot(files, "file-dialog-save");
            files.Hide();
        }
        return static_cast<int>(wxID_OK);
    });
    // Queued after the dialog's own answer because these messages open while that answer is still
    // running.
    script.Expect("illegal name", wxID_OK);
    script.Expect("empty name", wxID_OK);
    CFileDialogEx dialog(L"SaveDBDialog", true, kFilter, m_frame, m_settings, Chain());
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
    EXPECT_EQ(dialog.GetPathName(), Path("game.pgn"));
    // The dialog itself is entry 0, and the two messages are entries 1 and 2.
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Shown()[1].m_message, "Please enter a legal Filename");
}

TEST_F(FileDialogTest, TypedPathsInTheNameAndFolderFieldsGoToTheirFolder)
{
    const char* oldHome = std::getenv("HOME");
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    const std::string keptHome = oldHome != nullptr ? oldHome : "";
    // Makes "~" stand for the beta folder during the test.
    setenv("HOME", (m_root / "beta").c_str(), 1);
    // Types a path as a user would: ChangeValue sends no event of its own, so Enter is sent
    // separately and is what makes the dialog act.
    const auto typeIntoFolder = [](CFileDialogEx& files, const std::wstring& text) {
        files.GetFolderCombo()->ChangeValue(wxString(text));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, CFileDialogEx::kFolderComboId);
        files.GetFolderCombo()->GetEventHandler()->ProcessEvent(enter);
    };
    CScriptedDialogs script;
    script.Expect("save", [&](wxDialog& dialog) {
        auto& files = dynamic_cast<CFileDialogEx&>(dialog);
        auto& window = static_cast<wxWindow&>(files);
        auto* name = dynamic_cast<wxTextCtrl*>(files.FindWindow(CFileDialogEx::kNameEditId));
        files.GetList()->SetFolder(Path("alpha"));
        // An existing folder typed as the name is gone into, without a message.
        name->ChangeValue("../beta/");
        // Here false does not mean an error: the name was a folder, so the dialog moves there,
        // empties the name field and stays open. From alpha, "../beta/" leads to beta.
        EXPECT_FALSE(window.TransferDataFromWindow());
        EXPECT_EQ(files.GetList()->GetFolder(), Path("beta"));
        EXPECT_EQ(files.GetFolderCombo()->GetValue().ToStdWstring(), Path("beta"));
        EXPECT_EQ(name->GetValue(), "");
        name->ChangeValue("~/inner");
        EXPECT_FALSE(window.TransferDataFromWindow());
        EXPECT_EQ(files.GetList()->GetFolder(), Path("beta/inner"));
        // Relative to beta/inner this is a folder "missing" in the temporary root, which does not
        // exist.
        name->ChangeValue("../../missing/x.pgn"); // refused with a message
        EXPECT_FALSE(window.TransferDataFromWindow());
        EXPECT_EQ(files.GetList()->GetFolder(), Path("beta/inner"));
        // A path typed into the folder field moves the list.
        typeIntoFolder(files, Path("alpha"));
        EXPECT_EQ(files.GetList()->GetFolder(), Path("alpha"));
        // Taken relative to the folder shown, so from alpha it leads to the temporary root.
        typeIntoFolder(files, L"..");
        EXPECT_EQ(files.GetList()->GetFolder(), m_root.wstring());
        typeIntoFolder(files, L"nowhere/"); // refused, the folder stays
        EXPECT_EQ(files.GetList()->GetFolder(), m_root.wstring());
        // A whole path as the name: that folder and file, with the type's
        // extension; Enter answers as OK does.
        name->ChangeValue(wxString(Path("beta/inner/rep.txt")));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, CFileDialogEx::kNameEditId);
        name->GetEventHandler()->ProcessEvent(enter);
        // Enter has already ended the dialog with OK by itself, before the script returns its
        // answer.
        EXPECT_EQ(files.GetReturnCode(), wxID_OK);
        EXPECT_EQ(files.GetPathName(), Path("beta/inner/rep.pgn"));
        return static_cast<int>(wxID_OK);
    });
    // One message for the missing folder in the name field and one for "nowhere/" in the folder
    // field.
    script.Expect("missing folder", wxID_OK);
    script.Expect("missing folder typed", wxID_OK);
    CFileDialogEx save(L"SaveDBDialog", true, kFilter, m_frame, m_settings, Chain());
    EXPECT_EQ(save.DoModal(), wxID_OK);
    EXPECT_EQ(save.GetPathName(), Path("beta/inner/rep.pgn"));
    EXPECT_EQ(m_settings.GetString(L"SaveDBDialog:InitialDir"), Path("beta/inner"));

    script.Expect("open", [&](wxDialog& dialog) {
        auto& files = dynamic_cast<CFileDialogEx&>(dialog);
        // "~" is beta, so this resolves to two.pgn in the temporary root.
        typeIntoFolder(files, L"~/../two.pgn"); // an existing file is confirmed
        EXPECT_EQ(files.GetPathName(), Path("two.pgn"));
        return static_cast<int>(wxID_OK);
    });
    CFileDialogEx open(L"LoadDBDialog", false, kFilter, m_frame, m_settings, Chain());
    EXPECT_EQ(open.DoModal(), wxID_OK);
    EXPECT_EQ(open.GetPathName(), Path("two.pgn"));
    // In order: the save dialog, its two messages and the open dialog.
    ASSERT_EQ(script.Shown().size(), 4u);
    EXPECT_EQ(script.Shown()[1].m_message, "Please enter a legal Filename");
    // The environment belongs to the whole process, so later tests would otherwise see the
    // temporary home.
    setenv("HOME", keptHome.c_str(), 1);
}

// "New Folder" makes the folders of the name typed (missing levels too) in
// the folder shown and goes into the last; an illegal name is refused.
TEST_F(FileDialogTest, NewFolderMakesTheFoldersTypedAndGoesIntoThem)
{
    // Makes an answer for the name prompt: it fills in the text and returns OK. The pointer is
    // kept, not the text, which is fine for the string literals used here.
    const auto name = [](const char* typed) {
        return [typed](wxDialog& dialog) {
            dynamic_cast<wxTextEntryDialog&>(dialog).SetValue(typed);
            return static_cast<int>(wxID_OK);
        };
    };
    CScriptedDialogs script;
    script.Expect("save", [&](wxDialog& dialog) {
        auto& files = dynamic_cast<CFileDialogEx&>(dialog);
        files.GetList()->SetFolder(m_root.wstring());
        EXPECT_TRUE(IsCommandEnabled(files, ID_NEW_FOLDER));
        // The prompt is modal, so its queued answer has run and the folders exist when this call
        // returns.
        files.ExecuteCommand(ID_NEW_FOLDER);
        EXPECT_EQ(files.GetList()->GetFolder(), Path("Chess/my-games"));
        EXPECT_TRUE(fs::is_directory(m_root / "Chess" / "my-games"));
        files.ExecuteCommand(ID_NEW_FOLDER);
        // The second prompt gets "what?", which is refused with a message, so the list stays in
        // the folder made before.
        EXPECT_EQ(files.GetList()->GetFolder(), Path("Chess/my-games"));
        return static_cast<int>(wxID_CANCEL);
    });
    script.Expect("the new folder's name", name("Chess/my-games"));
    script.Expect("an illegal name", name("what?"));
    script.Expect("refused", wxID_OK);
    CFileDialogEx dialog(L"SaveDBDialog", true, kFilter, m_frame, m_settings, Chain());
    dialog.DoModal();
    // The dialog, the two name prompts and the message, which is therefore entry 3.
    ASSERT_EQ(script.Shown().size(), 4u);
    EXPECT_EQ(script.Shown()[3].m_message, "Please enter a legal Filename");
    EXPECT_FALSE(fs::exists(m_root / "Chess" / "my-games" / "what?"));
}

TEST_F(FileDialogTest, AStartFolderIsShownInPlaceOfTheKeptOneOrWhenNoneWasKept)
{
    // Opens a dialog with the given start folder, notes the folder it shows and cancels. As
    // cancelling does not store the folder, the calls do not affect one another. The flag says
    // whether the start folder goes before the kept one.
    const auto shownFolder = [&](const std::wstring& start, bool overKept) {
        std::wstring shown;
        CScriptedDialogs script;
        script.Expect("start", [&](wxDialog& dialog) {
            shown = dynamic_cast<CFileDialogEx&>(dialog).GetList()->GetFolder();
            return static_cast<int>(wxID_CANCEL);
        });
        CFileDialogEx dialog(L"MediaDialog", false, kFilter, m_frame, m_settings, Chain());
        dialog.SetStartFolder(start, overKept);
        dialog.DoModal();
        return shown;
    };
    EXPECT_EQ(shownFolder(Path("alpha"), false), Path("alpha")); // nothing kept yet
    // Written straight into the store, as if an earlier dialog had ended with OK there.
    m_settings.SetString(L"MediaDialog:InitialDir", Path("beta/inner"));
    EXPECT_EQ(shownFolder(Path("alpha"), false), Path("beta/inner"));
    EXPECT_EQ(shownFolder(Path("alpha"), true), Path("alpha"));
    // A start folder that does not exist is passed over even with the flag set, and the kept one
    // is shown.
    EXPECT_EQ(shownFolder(Path("missing"), true), Path("beta/inner"));
}

// Changes the folder on disk while the list shows it: a new file has to appear, and when the
// folder itself is removed the list has to move to its parent.
TEST_F(FileDialogTest, TheShownFolderIsWatched)
{
    wxGUIEventLoop loop;
    // Makes the loop the active one for the length of the test, so that events can be dispatched
    // while PumpUntil waits.
    wxEventLoopActivator active(&loop);
    CScriptedDialogs script;
    script.Expect("watching", [&](wxDialog& dialog) {
        auto& files = dynamic_cast<CFileDialogEx&>(dialog);
        CFileListCtrl& list = *files.GetList();
        list.SetFolder(Path("beta/inner"));
        EXPECT_TRUE(list.IsWatching());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the wait begins.
        std::ofstream(m_root / "beta" / "inner" / "new.pgn") << "*";
        // The folder was empty, so a count of one means the new file was noticed without a call to
        // refresh the list.
        EXPECT_TRUE(PumpUntil([&] { return list.GetItemCount() == 1; }));
        fs::remove_all(m_root / "beta" / "inner");
        EXPECT_TRUE(PumpUntil([&] { return list.GetFolder() == Path("beta"); }));
        // The folder field has to follow a move that the list made by itself.
        EXPECT_EQ(files.GetFolderCombo()->GetCurrentPath(), Path("beta"));
        return static_cast<int>(wxID_CANCEL);
    });
    CFileDialogEx dialog(L"BookDialog", false, kFilter, m_frame, m_settings, Chain());
    dialog.DoModal();
}

} // namespace

} // namespace file_dialog_test
