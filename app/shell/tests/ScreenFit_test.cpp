// Every dialog and pane of the program on the screen TALVORN_SCREEN pins
// (CTest runs this suite once per screen, on a virtual display of that size:
// the handheld's upright at its resolution and at 96 dpi and turned, 480 x
// 640 at 96 dpi, 1280 x 1024 at 192 dpi and a desktop): no dialog is larger
// than the screen, no control lies outside its dialog or over another unless
// a scroll bar reaches it, and the toolkit prints no warning or critical
// message while they show.
#include "app/shell/ChessFrame.h"

#include "TalvornResources.h"
#include "databases/FileFormats.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "dialogs/ui/CommentsSheet.h"
#include "dialogs/ui/DBFilterSheet.h"
#include "dialogs/ui/EventDataDialog.h"
#include "dialogs/HotKeyCommandTable.h"
#include "dialogs/ui/GenericTutorDialog.h"
#include "dialogs/ui/HotKeyEditorDialog.h"
#include "dialogs/ui/MoveActionDialog.h"
#include "dialogs/ui/PromDialog.h"
#include "dialogs/ui/GamesTree.h"
#include "dialogs/ui/SelectTrainingDialog.h"
#include "dialogs/ui/MoveSelectionDialog.h"
#include "dialogs/ui/SelectLineDialog.h"
#include "dialogs/ui/SettingsSheet.h"
#include "dialogs/ui/TeamDataDialog.h"
#include "dialogs/SettingsSheetPages.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "views/board/ui/BmpManager.h"
#include "core/chess/Game.h"
#include "core/chess/CoordinateMove.h"
#include "core/chess/Position.h"
#include "views/ui/MediaWnd.h"
#include "views/ui/PieceButton.h"
#include "views/ui/PosEditor.h"
#include "dialogs/ui/PosEditorDialog.h"
#include "widgets/ui/PasswordDialog.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/CloseQuestionDialog.h"
#include "widgets/ui/ListCtrlEx.h"
#include "widgets/ui/MessageBox.h"
#include "app/UnwrittenFiles.h"
#include "app/shell/tests/DialogWalk.h"
#include "app/shell/tests/MenuDialogs.h"

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/renderer.h>
#include <wx/stattext.h>
#include <wx/menu.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <sstream>
#include <unistd.h>

using namespace talvorn;
using talvorn::testing::Describe;

namespace {

// What the toolkit writes to standard error while it is captured; echoed
// when the capture ends, so nothing is lost from the test's log.
class CStderrCapture {
public:
    CStderrCapture()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = dup(2);
        if (m_file != nullptr && m_saved >= 0) dup2(fileno(m_file), 2);
    }
    ~CStderrCapture() { End(); }
    std::string End()
    {
        if (m_file == nullptr) return m_text;
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, 2);
            close(m_saved);
        }
        std::rewind(m_file);
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            m_text.append(buffer, read);
        std::fclose(m_file);
        m_file = nullptr;
        std::fputs(m_text.c_str(), stderr);
        return m_text;
    }

private:
    std::FILE* m_file = nullptr;
    int m_saved = -1;
    std::string m_text;
};

// The toolkit's complaints about sizes and layouts.
std::vector<std::string> ToolkitWarnings(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("Gtk-WARNING") != std::string::npos || line.find("Gtk-CRITICAL") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Windows drawn as one control whatever wx windows they are made of.
bool IsCompositeControl(const wxWindow& window)
{
    return dynamic_cast<const wxListCtrl*>(&window) != nullptr || dynamic_cast<const wxTreeCtrl*>(&window) != nullptr ||
        dynamic_cast<const wxHtmlWindow*>(&window) != nullptr || dynamic_cast<const wxScrollBar*>(&window) != nullptr ||
        dynamic_cast<const wxToolBar*>(&window) != nullptr;
}

// The faults of one window's shown children, and of theirs: a control
// without a size, one reaching outside its parent's client area (a scrolled window's: the area it
// scrolls over, which its scroll bars must reach), or two overlapping by more
// than a border (a group box holds the controls inside it).
void CheckChildren(const wxWindow& parent, const std::string& where, std::vector<std::string>& faults,
                   bool inDialog = false)
{
    if (IsCompositeControl(parent)) return;
    const auto* scrolled = dynamic_cast<const wxScrolledWindow*>(&parent);
    const wxSize client = scrolled != nullptr ? parent.GetVirtualSize() : parent.GetClientSize();
    if (scrolled != nullptr) {
        int stepX = 0, stepY = 0;
        scrolled->GetScrollPixelsPerUnit(&stepX, &stepY);
        const wxSize visible = parent.GetClientSize();
        if ((client.x > visible.x + 2 && stepX <= 0) || (client.y > visible.y + 2 && stepY <= 0))
            faults.push_back(where + ": " + std::to_string(client.x) + "x" + std::to_string(client.y) + " shown in " +
                             std::to_string(visible.x) + "x" + std::to_string(visible.y) + " without a scroll bar");
    }
    std::vector<const wxWindow*> shown;
    for (const wxWindow* child : parent.GetChildren())
        if (child->IsShown() && !child->IsTopLevel()) shown.push_back(child);
    constexpr int kSlack = 2;
    // A book's pages are placed by the toolkit (wx reports them in the
    // book's parent's coordinates): they only have to be no larger.
    const bool book = dynamic_cast<const wxBookCtrlBase*>(&parent) != nullptr;
    for (const wxWindow* child : shown) {
        const wxRect rect = child->GetRect();
        // Shown without a size, a control can be neither seen nor reached
        // (a toolbar whose pictures did not load stays, empty and flat).
        const auto* toolbar = dynamic_cast<const wxToolBar*>(child);
        if ((rect.width <= 0 || rect.height <= 0) && (toolbar == nullptr || toolbar->GetToolsCount() > 0))
            faults.push_back(where + ": " + Describe(*child) + " is shown without a size");
        // A list or tree stretched to the bottom of a low dialog keeps a few
        // rows (squeezed to its header it shows nothing to choose).
        if (inDialog &&
            (dynamic_cast<const CListCtrlEx*>(child) != nullptr || dynamic_cast<const wxTreeCtrl*>(child) != nullptr) &&
            rect.height < ScaleY(64))
            faults.push_back(where + ": " + Describe(*child) + " is too low to show its rows");
        if (book) {
            if (rect.width > client.x + kSlack || rect.height > client.y + kSlack)
                faults.push_back(where + ": " + Describe(*child) + " is larger than its book (" +
                                 std::to_string(client.x) + "x" + std::to_string(client.y) + ")");
            CheckChildren(*child, where + " > " + Describe(*child), faults, inDialog);
            continue;
        }
        if (rect.x < -kSlack || rect.y < -kSlack || rect.GetRight() >= client.x + kSlack ||
            rect.GetBottom() >= client.y + kSlack)
            faults.push_back(where + ": " + Describe(*child) + " lies outside its parent (" + std::to_string(client.x) +
                             "x" + std::to_string(client.y) + ")");
        CheckChildren(*child, where + " > " + Describe(*child), faults, inDialog);
    }
    for (size_t i = 0; i < shown.size() && !book; ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (dynamic_cast<const wxStaticBox*>(shown[i]) != nullptr ||
                dynamic_cast<const wxStaticBox*>(shown[j]) != nullptr)
                continue;
            const wxRect common = shown[i]->GetRect().Intersect(shown[j]->GetRect());
            if (common.width > kSlack && common.height > kSlack)
                faults.push_back(where + ": " + Describe(*shown[i]) + " overlaps " + Describe(*shown[j]));
        }
    }
}

void CheckDialog(wxDialog& dialog, std::vector<std::string>& faults)
{
    const std::string name = dialog.GetTitle().ToStdString();
    const CScreenInfo screen = GetScreenInfo();
    const wxSize size = dialog.GetSize();
    if (size.x > screen.m_workArea.Width() || size.y > screen.m_workArea.Height())
        faults.push_back(name + ": " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                         " is larger than the screen");
    CheckChildren(dialog, name, faults, true);
}

// Faults still open, named by the dialog or pane they are in: reported, not
// failed, until they are mended (each one a line of its own to delete).
// A fault is open when it names both texts of an entry.
struct COpenFault {
    const char* m_where;
    const char* m_what;
};
// None open now; an entry reads {"Dialog title: ", "words of the fault"}.
const std::vector<COpenFault> kOpenFaults{};

bool IsOpenFault(const std::string& fault)
{
    for (const COpenFault& open : kOpenFaults)
        if (fault.find(open.m_where) != std::string::npos && fault.find(open.m_what) != std::string::npos) return true;
    return false;
}

void ReportFaults(const std::vector<std::string>& faults)
{
    for (const std::string& fault : faults) {
        if (IsOpenFault(fault))
            std::printf("open fault: %s\n", fault.c_str());
        else
            ADD_FAILURE() << fault;
    }
}

// Shows each dialog the program runs (a native one only answers: the
// program's own message box stands in for it where it would not fit),
// checks it, each page of a sheet in turn, and cancels it.
class CFitHook : public wxModalDialogHook {
public:
    CFitHook() { Register(); }
    ~CFitHook() override { Unregister(); }

    std::vector<std::string> m_faults;
    std::vector<std::string> m_checked;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (talvorn::testing::IsToolkitDialog(*dialog)) return wxID_CANCEL;
        m_checked.push_back(dialog->GetTitle().ToStdString());
        CStderrCapture capture;
        talvorn::testing::CheckEachPage(*dialog, [&](const std::string&) { CheckDialog(*dialog, m_faults); });
        dialog->Hide();
        talvorn::testing::PumpPending();
        for (const std::string& line : ToolkitWarnings(capture.End()))
            m_faults.push_back(dialog->GetTitle().ToStdString() + ": " + line);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }
};

class ScreenFitTest : public talvorn::testing::ProgramFrameTest {
protected:
    void SetUp() override
    {
        CStderrCapture capture;
        ProgramFrameTest::SetUp();
        m_startWarnings = ToolkitWarnings(capture.End());
    }

    std::vector<std::string> m_startWarnings;

    // Runs `ask` (which answers how many boxes it asked) and checks that
    // each box leaves the board uncovered and fits.
    void CheckCoachBoxes(const wxWindow& board, const std::function<int()>& ask);
};

TEST_F(ScreenFitTest, EveryLayoutsPanesFitTheWindowWithoutToolkitWarnings)
{
    const CScreenInfo screen = GetScreenInfo();
    const wxSize frame = m_frame->GetSize();
    EXPECT_LE(frame.x, screen.m_workArea.Width());
    EXPECT_LE(frame.y, screen.m_workArea.Height());
    for (const std::string& line : m_startWarnings)
        ADD_FAILURE() << "at start: " << line;
    // The toolbar's buttons name themselves.
    if (wxToolBar* toolbar = m_frame->GetToolBar()) {
        for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
            if (!tool->IsSeparator()) {
                EXPECT_FALSE(tool->GetShortHelp().empty()) << tool->GetId();
            }
        }
    }
    // The window's own size and its smallest.
    for (const wxSize client : {m_frame->GetClientSize(), m_frame->GetMinClientSize()}) {
        m_frame->SetClientSize(client);
        for (int layout = 1; layout <= 13; ++layout) {
            SCOPED_TRACE(::testing::Message() << "layout " << layout << " in " << client.x << "x" << client.y);
            CStderrCapture capture;
            m_frame->SetLayout(layout);
            talvorn::testing::PumpPending();
            const wxSize area = m_frame->GetClientSize();
            std::vector<const wxWindow*> panes;
            for (int i = 0; i < kPaneCount; ++i) {
                const auto pane = static_cast<Pane>(i);
                const wxWindow* window = m_frame->GetPane(pane);
                if (window == nullptr || !window->IsShown() || pane == Pane::HeaderButton) continue;
                const wxRect rect = window->GetRect();
                std::vector<std::string> faults;
                if (!wxRect(wxPoint(0, 0), area).Contains(rect) || rect.IsEmpty())
                    faults.push_back(wxString(PaneName(pane)).ToStdString() + ": " + Describe(*window) +
                                     " is not inside the window");
                panes.push_back(window);
                // Inside each pane: its controls (the clock's faces, the panel's parts).
                CheckChildren(*window, wxString(PaneName(pane)).ToStdString(), faults);
                ReportFaults(faults);
            }
            // Beside two panes the board takes the room they leave it, or a
            // picture size at most an eighth smaller.
            const wxWindow* board = m_frame->GetPane(Pane::Board);
            const wxWindow* clock = m_frame->GetPane(Pane::Clock);
            if (layout >= 5 && layout <= 8 && board->IsShown() && clock->IsShown()) {
                const wxRect room = clock->GetRect();
                const int side = room.y == 0 ? room.x : room.y; // the clock beside the board, or under it
                EXPECT_GE(board->GetSize().x, side - side / 8 - 8)
                    << Describe(*board) << " beside " << Describe(*clock);
            }
            // The lesson's position slider keeps a track to aim at: a row of
            // its own, at least half the media window's width.
            if (const auto* media = dynamic_cast<const CMediaWnd*>(m_frame->GetPane(Pane::Media));
                media != nullptr && media->IsShown()) {
                EXPECT_GE(media->GetPositionSlider()->GetSize().x, media->GetClientSize().x / 2)
                    << Describe(*media->GetPositionSlider()) << " in " << Describe(*media);
            }
            // A lesson's notation holds a move unbroken on a line (a column of
            // 45 pixels broke every word); a long word of its text may break,
            // where holding it whole would take the board down to a stamp.
            // (Where the window leaves room for it beside a board of 10-pixel squares.)
            if (const wxWindow* notation = m_frame->GetPane(Pane::Notation);
                (layout == 3 || layout == 12) && notation != nullptr && notation->IsShown()) {
                const int text = notation->GetTextExtent("12...Qxd5+").x;
                if (area.x - 8 * 10 >= text + ScaleX(16)) {
                    EXPECT_GE(notation->GetClientSize().x - ScaleX(2), text) << Describe(*notation);
                }
            }
            // Only the media layout's upright form lays the board over another pane.
            for (size_t i = 0; i < panes.size() && layout != 12; ++i)
                for (size_t j = i + 1; j < panes.size(); ++j)
                    EXPECT_TRUE(panes[i]->GetRect().Intersect(panes[j]->GetRect()).IsEmpty())
                        << Describe(*panes[i]) << " overlaps " << Describe(*panes[j]);
            for (const std::string& line : ToolkitWarnings(capture.End()))
                ADD_FAILURE() << line;
        }
    }
}

TEST_F(ScreenFitTest, TheCurrentDatabasesNameFitsTheFileMenu)
{
    const std::string folder = ::testing::TempDir() + "screen-fit-menu-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string name = "masters-of-the-twentieth-century-collected.pgn";
    std::ofstream(folder + "/" + name) << "[Event \"?\"]\n\n1.e4 e5 *\n";
    RegisterFileFormats();
    m_frame->Database().SetCurrentDatabase(wxString(folder + "/" + name).ToStdWstring(), false);
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenu* menu = nullptr;
    const wxMenuItem* item = m_frame->GetMenuBar()->FindItem(WxIdFromCommand(ID_SAVE_GAME), &menu);
    ASSERT_NE(item, nullptr);
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const auto width = [&](const wxString& text) {
        int x = 0, y = 0;
        m_frame->GetTextExtent(text, &x, &y, nullptr, nullptr, &font);
        return x;
    };
    const wxString label = item->GetItemLabelText();
    const wxString full = "Save Game->" + name;
    const int screen = GetScreenInfo().m_workArea.Width();
    EXPECT_LT(width(label), screen - ScaleX(24)) << label;
    // Where the screen has room the whole name shows; where it has not, a
    // shortened one.
    if (width(full) < screen - ScaleX(48)) {
        EXPECT_EQ(label, full);
    }
    if (width(full) > screen) {
        EXPECT_TRUE(label.StartsWith("Save Game->m")) << label;
        EXPECT_LT(label.length(), full.length());
    }
    ClearFileFormats();
    std::filesystem::remove_all(folder);
}

TEST_F(ScreenFitTest, EveryDialogOfTheMenusFitsTheScreen)
{
    m_frame->SetLayout(6);
    ASSERT_NE(m_frame->GetMenuBar(), nullptr);
    CFitHook hook;
    talvorn::testing::RunMenuDialogs(*m_frame, [&hook](wxDialog& dialog) { CheckDialog(dialog, hook.m_faults); });
    ReportFaults(hook.m_faults);
    // The menus reach the program's dialogs (Options, Customize, Game Data,
    // the file dialogs, the trainings, About ...).
    EXPECT_GE(hook.m_checked.size(), 8u);
}

TEST_F(ScreenFitTest, DialogsOpenedFromOtherDialogsFitTheScreen)
{
    CFitHook hook;
    const auto run = [](wxDialog& dialog) {
        dialog.ShowModal();
        dialog.Destroy();
    };
    talvorn::testing::RunDialogsOpenedFromDialogs(m_frame, m_settings, m_chain,
                                                  [](wxDialog& dialog) { dialog.ShowModal(); });
    // The question before the window goes, for files of one folder and of
    // folders of their own (the longest text it asks).
    const CUnwrittenFile game{L"The game on the board", L"/media/card/Talvorn/autosave.pgn",
                              L"No space left on device"};
    const CUnwrittenFile settings{L"The settings", L"/media/card/Talvorn/kr.cfg", L"No space left on device"};
    const CUnwrittenFile learning{L"The engine's learning file",
                                  L"/home/user/.local/share/talvorn/Engines/Quendra13.lrn", L"Disk quota exceeded"};
    for (const std::vector<CUnwrittenFile>& files :
         {std::vector{game, settings}, std::vector{game, settings, learning}}) {
        auto* question = new CCloseQuestionDialog(m_frame, L"Talvorn", UnwrittenFilesQuestion(files), kGoBackButton,
                                                  kCloseAnywayButton);
        // One full disk, the usual case, is read whole without scrolling.
        if (files.size() == 2) {
            const wxWindow* text = question->GetTextArea();
            EXPECT_LE(text->GetVirtualSize().y, text->GetClientSize().y);
        }
        run(*question);
    }
    // Message boxes with a long question and a path without blanks: on a
    // narrow screen the program's own, its text broken to the screen.
    const CScreenInfo screen = GetScreenInfo();
    const bool narrow = screen.m_workArea.Width() < ScaleX(kNarrowScreenWidth);
    ShowMessageBox("A new version of the program (4.2) is available. Do you want to download and install the update??",
                   "Talvorn 4", wxYES_NO | wxICON_QUESTION, m_frame);
    ShowMessageBox("The update could not be written to "
                   "/home/user/.local/share/talvorn/Downloads/talvorn-4.2-handheld-update.cab: No space left on device",
                   "Talvorn 4", wxOK | wxICON_EXCLAMATION, m_frame);
    talvorn::testing::PumpPending();
    EXPECT_EQ(hook.m_checked.size(), narrow ? 18u : 16u);
    ReportFaults(hook.m_faults);
}

// Every choice that swaps the controls of a page, taken in turn and checked
// as the dialog walk checks a page: each level type, the Parameters form of an
// engine with many options and the Elo slider and of one with a single option,
// and the filter sheet's local and online forms.
TEST_F(ScreenFitTest, EveryChoiceThatSwapsAPagesControlsKeepsThemInReach)
{
    enginetest::FakeEngine engine;
    CRegistry registry;
    registry.LoadFromText("[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Fake]\n@=\"" FAKE_ENGINE_PATH "\"\n");
    CSettingsStore program;
    program.SetString(L"AIKernel:EngineName", L"Fake");
    CBmpManager manager(L"/nonexistent/libZNTextures.so", [](const std::wstring&) {});
    std::vector<std::string> faults;
    const auto check = [&faults](wxDialog& dialog, const std::string& choice) {
        talvorn::testing::PumpPending();
        std::vector<std::string> found;
        CheckDialog(dialog, found);
        for (const std::string& fault : found)
            faults.push_back(choice + ": " + fault);
    };
    const std::vector<std::vector<std::string>> engineForms = {
        {"name Depth type spin default 5 min 1 max 20", "name Clear Hash type button",
         "name Width type spin default 7 min 1 max 9", "name Style type combo default v0 var v0 var v1 var v2",
         "name Log File type string default engine.log", "name Own Book type check default true",
         "name Contempt type spin default 0 min -100 max 100", "name UCI_LimitStrength type check default false",
         "name UCI_Elo type spin default 1500 min 1000 max 2800"},
        {"name Depth type spin default 5 min 1 max 20"},
    };
    for (size_t form = 0; form < engineForms.size(); ++form) {
        SCOPED_TRACE(::testing::Message() << "engine form " << form);
        engine.Command("reset");
        for (const std::string& option : engineForms[form])
            engine.Command("option option " + option);
        CSettingsSheet sheet(
            m_frame, registry, program, manager,
            [](const std::wstring& message) { ADD_FAILURE() << wxString(message).ToStdString(); }, m_chain);
        sheet.Show();
        talvorn::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        ASSERT_TRUE(sheet.HasParametersTab());
        ASSERT_TRUE(sheet.SetActivePage(kParametersTab));
        check(sheet, "engine form " + std::to_string(form));
        ASSERT_TRUE(sheet.SetActivePage(kLevelTab));
        CClockParamsPage& level = sheet.LevelPage();
        ASSERT_NE(level.TypeCombo(), nullptr);
        for (unsigned type = 0; type < level.TypeCombo()->GetCount() && form == 0; ++type) {
            level.TypeCombo()->SetSelection(static_cast<int>(type));
            level.OnTypeChosen();
            check(sheet, "level type " + level.TypeCombo()->GetString(type).ToStdString());
        }
        sheet.Hide();
    }
    for (const bool online : {false, true}) {
        CDBFilterSheet sheet(m_frame, m_settings, CHeaderSearchMask(), nullptr, online, m_chain);
        sheet.Show();
        talvorn::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        for (int page = 0; page < static_cast<int>(sheet.GetBookCtrl()->GetPageCount()); ++page) {
            sheet.SetActivePage(page);
            check(sheet, std::string(online ? "online" : "local") + " filter page " + std::to_string(page));
        }
        sheet.Hide();
    }
    ReportFaults(faults);
}

// What a person sees of a window's client rectangle: the part inside every
// window around it and on the screen, in screen coordinates.
wxRect SeenPart(const wxWindow& window, const wxRect& clientRect)
{
    wxRect seen(window.ClientToScreen(clientRect.GetPosition()), clientRect.GetSize());
    for (const wxWindow* around = &window; around != nullptr; around = around->GetParent()) {
        seen.Intersect(wxRect(around->ClientToScreen(wxPoint(0, 0)), around->GetClientSize()));
        if (around->IsTopLevel()) break;
    }
    const CRect area = GetScreenInfo().m_workArea;
    return seen.Intersect(wxRect(area.left, area.top, area.Width(), area.Height()));
}

// The training choice shows the games it lets the keyboard choose: the tree
// opens on its first row, and its first rows are in sight (inside the tree,
// inside the scrolling area and the dialog, on the screen).
TEST_F(ScreenFitTest, TheTrainingChoiceShowsTheRowsOfItsTree)
{
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("screen-fit-training-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "training.pgn";
    {
        std::ofstream out(file);
        for (const char* opening : {"Alekhine Defense", "Caro-Kann Defense", "Sicilian Defense"})
            for (const char* line : {"Main Line", "Exchange Variation", "Advance Variation"})
                out << "[White \"" << opening << "\"]\n[Black \"" << line << "\"]\n\n1. e4 *\n\n";
        // An endgame's name, longer than a handheld's tree is wide.
        out << "[White \"Basic mates\"]\n[Black \"King, bishop and knight against king (White wins)\"]\n\n*\n\n";
    }
    RegisterFileFormats();
    CDatabaseOpenContext context;
    std::unique_ptr<CGameDatabase> database = OpenGameDatabase(file.wstring(), context, false, true);
    ASSERT_NE(database, nullptr);
    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "opening training" : "endgame training");
        auto* dialog = new CSelectTrainingDialog(m_frame, database.get(), opening, m_chain);
        // As the frame's command does: as large as the frame, never resized.
        dialog->KeepSize(m_settings, opening ? L"OpeningTraining" : L"EndgameTraining");
        dialog->Show();
        talvorn::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        const CGamesTree& tree = *dialog->GetTree();
        EXPECT_EQ(tree.GetCount(), 14u);
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = tree.GetFirstChild(tree.GetRootItem(), cookie);
        EXPECT_TRUE(tree.GetFirstVisibleItem() == first) << "the tree opens on its first row";
        const wxRect inside(wxPoint(0, 0), tree.GetClientSize());
        int seen = 0;
        for (wxTreeItemId item = first; item.IsOk() && seen < 3; item = tree.GetNextVisible(item)) {
            wxRect row;
            ASSERT_TRUE(tree.GetBoundingRect(item, row, true)) << tree.GetItemText(item);
            EXPECT_TRUE(inside.Contains(row)) << tree.GetItemText(item) << " at " << row.x << "," << row.y << " "
                                              << row.width << "x" << row.height << " in " << Describe(tree);
            EXPECT_EQ(SeenPart(tree, row).GetSize(), row.GetSize())
                << tree.GetItemText(item) << " is out of sight in " << Describe(tree);
            ++seen;
        }
        EXPECT_EQ(seen, 3);
        // Every name whole: broken into lines no wider than the tree (a
        // handheld's tree cut "(White wi").
        std::vector<wxTreeItemId> items;
        for (wxTreeItemId group = first; group.IsOk(); group = tree.GetNextSibling(group)) {
            items.push_back(group);
            wxTreeItemIdValue games;
            for (wxTreeItemId game = tree.GetFirstChild(group, games); game.IsOk();
                 game = tree.GetNextChild(group, games))
                items.push_back(game);
        }
        EXPECT_EQ(items.size(), 14u);
        for (const wxTreeItemId& item : items) {
            wxRect row;
            ASSERT_TRUE(tree.GetBoundingRect(item, row, true)) << tree.GetItemText(item);
            EXPECT_LE(row.GetRight(), inside.GetRight())
                << tree.GetItemText(item) << " at " << row.x << "," << row.y << " " << row.width << "x" << row.height
                << " in " << Describe(tree);
        }
        dialog->Destroy();
        talvorn::testing::PumpPending();
    }
    database.reset();
    ClearFileFormats();
    std::filesystem::remove_all(folder);
}

// The coach's boxes leave the board they speak of in view: beside it, or
// arranged anew to fit beside it, every word and caption whole. The warning
// about the last move comes while a game is played (the playing layout), the
// training's boxes in the layout tactics training takes. A window manager's
// title bar leaves the window a little lower (a handheld's upright screen
// then gives an area wider than high).
TEST_F(ScreenFitTest, TheCoachLeavesTheBoardVisible)
{
    CGame game;
    ChessMove move;
    ASSERT_NE(ParseCoordinateMove("e2e4", move), nullptr);
    game.EnterMove(move);
    const wxSize client = m_frame->GetClientSize();
    for (const auto& [layout, height] :
         {std::pair{6, client.y}, std::pair{6, client.y - ScaleY(24)}, std::pair{2, client.y}}) {
        SCOPED_TRACE(::testing::Message() << "layout " << layout << " in " << client.x << "x" << height);
        m_frame->SetClientSize(client.x, height);
        m_frame->SetLayout(layout);
        talvorn::testing::PumpPending();
        const wxWindow* board = m_frame->GetPane(Pane::Board);
        ASSERT_TRUE(board != nullptr && board->IsShownOnScreen());
        CheckCoachBoxes(*board, [&] {
            if (layout == 6) {
                m_frame->GetGameController().Prompt().AskCoachRemark(game.GetMainLine()[0], 1);
                return 1;
            }
            CTacticsDialogRequest request;
            request.text = L"Wrong Move";
            int hintLevel = 0;
            m_frame->GetGameController().Prompt().AskTactics(request, hintLevel);
            m_frame->GetGameController().Prompt().AskTrainingResult(L"Problem solved. Anything else?", {});
            return 2;
        });
    }
}

void ScreenFitTest::CheckCoachBoxes(const wxWindow& board, const std::function<int()>& ask)
{
    class CCoachHook : public wxModalDialogHook {
    public:
        explicit CCoachHook(const wxWindow& board) : m_board(board) { Register(); }
        ~CCoachHook() override { Unregister(); }
        std::vector<std::string> m_faults;
        int m_seen = 0;

    protected:
        int Enter(wxDialog* dialog) override
        {
            ++m_seen;
            dialog->Show();
            talvorn::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
            const wxRect covered = dialog->GetScreenRect().Intersect(m_board.GetScreenRect());
            if (!covered.IsEmpty())
                m_faults.push_back(Describe(*dialog) + " covers " + Describe(m_board) + " by " +
                                   std::to_string(covered.width) + "x" + std::to_string(covered.height));
            CheckDialog(*dialog, m_faults);
            // The text, the box and the buttons read whole: none narrower
            // than its label (a column beside the board cut "Your last
            // move 1.Qd5 is bad!" and "Ignore").
            for (const wxWindow* child : dialog->GetChildren()) {
                if (!child->IsShown()) continue;
                int margin = 0;
                if (dynamic_cast<const wxCheckBox*>(child) != nullptr)
                    margin = wxRendererNative::Get().GetCheckBoxSize(const_cast<wxWindow*>(child)).x;
                else if (dynamic_cast<const wxButton*>(child) != nullptr)
                    margin = ScaleX(8);
                else if (dynamic_cast<const wxStaticText*>(child) == nullptr)
                    continue;
                int needs = 0;
                for (const wxString& line : wxSplit(wxControl::RemoveMnemonics(child->GetLabel()), '\n', '\0'))
                    needs = std::max(needs, child->GetTextExtent(line).x + margin);
                if (needs > child->GetSize().x + ScaleX(4))
                    m_faults.push_back(Describe(*child) + " is cut: it needs " + std::to_string(needs) + " pixels");
            }
            dialog->Hide();
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override { }

    private:
        const wxWindow& m_board;
    } hook(board);
    const int asked = ask();
    EXPECT_EQ(hook.m_seen, asked);
    for (const std::string& fault : hook.m_faults)
        ADD_FAILURE() << fault;
}

// The position setup on this screen: a board of pictures (drawn smaller
// than the smallest set where the room is less), every piece of the palette
// shown, and every row above the dialog's bottom with a margin.
TEST_F(ScreenFitTest, PositionSetupDrawsItsBoardAndPaletteWithEveryRowInside)
{
    CBmpManager manager(L"" TALVORN_BINARY_DIR "/lib/libZNTextures.096.so", [](const std::wstring&) {});
    ASSERT_FALSE(manager.m_pieces.empty()) << "the textures library of the build has piece sets";
    auto* dialog = new CPosEditorDialog(
        m_frame, manager, CPosition(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1").GetSetup(), nullptr,
        m_chain);
    ASSERT_TRUE(dialog->Show());
    talvorn::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(300));

    CPosEditor* editor = dialog->GetEditor();
    ASSERT_NE(editor, nullptr);
    const int square = editor->GetSquareSize();
    EXPECT_GE(square, 12);
    EXPECT_EQ(editor->GetClientSize(), wxSize(8 * square, 8 * square));
    // The a8 rook drawn on its square: neither the grey under a missing board
    // nor one colour all over the square.
    const wxImage board = editor->BackBuffer().ConvertToImage();
    ASSERT_TRUE(board.IsOk());
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < square; ++y)
        for (int x = 0; x < square; ++x)
            colours.insert({board.GetRed(x, y), board.GetGreen(x, y), board.GetBlue(x, y)});
    EXPECT_GT(colours.size(), 4u);
    EXPECT_EQ(colours.count({192, 192, 192}), 0u);
    for (int id = kFirstPieceButton; id < kFirstPieceButton + 12; ++id)
        EXPECT_GT(dialog->GetPieceButton(id)->GetCellSize(), 0) << "palette button " << id;

    const wxSize client = dialog->GetClientSize();
    for (const wxWindow* child : dialog->GetChildren()) {
        if (child->IsShown() && !child->IsTopLevel()) {
            EXPECT_LE(child->GetRect().GetBottom() + 1 + 2, client.y) << Describe(*child);
        }
    }
    dialog->Destroy();
}

} // namespace
