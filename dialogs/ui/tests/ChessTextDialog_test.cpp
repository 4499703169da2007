// The document viewer on a real display: a document with a fen: diagram,
// figurines and links, the links reaching a fake frame, zoom and Back.
#include "dialogs/ui/ChessTextDialog.h"

#include "core/util/CodePage.h"
#include "platform/MemFile.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/board/ui/BmpManager.h"
#include "views/documents/DocumentUrl.h"
#include "views/documents/HtmlRewriter.h"
#include "views/tests/FakeTextDatabase.h"
#include "widgets/ui/ImageToolBar.h"
#include "widgets/ui/ToolBarFocus.h"

#include "DocumentsTestResources.h"

#include <wx/filesys.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/html/htmlcell.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace talvorn;
using talvorn::testing::FakeTextDatabase;
using talvorn::testing::PixelAt;
using talvorn::testing::PumpPending;
using talvorn::testing::ScratchFolder;

namespace {

namespace fs = std::filesystem;

std::wstring TexturesPath()
{
    const std::string path = std::string(TALVORN_BINARY_DIR) + "/lib/libZNTextures.096.so";
    return std::wstring(path.begin(), path.end());
}

class RecordingFrame : public IChessTextFrame {
public:
    void PlayMedia(const std::wstring& media) override { m_calls.push_back(L"play " + media); }
    void NewGameFromFen(const std::wstring& fen) override { m_calls.push_back(L"fen " + fen); }
    void OpenFileLater(const std::wstring& path) override { m_calls.push_back(L"open " + path); }
    CGameDatabase* GetCurrentDatabase() override { return m_database; }
    void LoadDatabaseGame(int game, int ply, const std::wstring& path) override
    {
        m_calls.push_back(L"game " + std::to_wstring(game) + L" " + std::to_wstring(ply) + L" " + path);
    }
    CGameDatabase* m_database = nullptr;
    std::vector<std::wstring> m_calls;
};

// Walks the cell tree depth first.
template <class Visit>
void VisitCells(const wxHtmlCell* cell, const Visit& visit)
{
    for (; cell != nullptr; cell = cell->GetNext()) {
        visit(cell);
        VisitCells(cell->GetFirstChild(), visit);
    }
}

class ChessTextDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_chain.Add(&resources::DocumentsTest());
        m_frame = new wxFrame(nullptr, wxID_ANY, "frame", wxPoint(0, 0), wxSize(480, 640));
        m_frame->Show();
        m_pictures = std::make_unique<CBmpManager>(TexturesPath(), [](const std::wstring&) {});
        // A stored document of a database, rendered as the cache does.
        FakeTextDatabase database(m_folder.Wide() + L"/games.krh");
        const std::string stored =
            "<html><head><title>Doc</title></head><body>"
            "<p><img alt=\"fen:rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1;Ge4;Rd5;Ge2e4\"></p>"
            "<p>Play 1.e4 \xB0 f3 and <a href=\"second.krhtm\">more</a></p>"
            "<p><a href=\"gm:12:40@games.krh\">game</a> <a href=\"fen:8/8/8/8/8/8/8/K6k w - - 0 1\">pos</a> "
            "<a href=\"https://example.org/\">web</a></p>" +
            std::string(200, '\n') + "<p>" + std::string(3000, 'x') + "</p>" + std::string(100, ' ') +
            "<p>end</p></body></html>";
        for (int i = 0; i < 60; ++i)
            m_tail += "<p>line " + std::to_string(i) + "</p>";
        database.m_texts[0] = stored + m_tail;
        CDatabaseText text;
        database.ReadText(text, 0);
        CMemFile rendered;
        RenderHtmlDocument(text, 0, rendered, database);
        std::ofstream(m_folder.Path() / "first.krhtm", std::ios::binary)
            .write(reinterpret_cast<const char*>(rendered.Bytes().data()),
                   static_cast<std::streamsize>(rendered.Bytes().size()));
        std::ofstream(m_folder.Path() / "second.krhtm")
            << "<html><body><p>Second page <a href=\"#end\">to the end</a></p>" << m_tail
            << "<p><a name=\"end\">The end</a></p></body></html>";
        // The database the game link names (only its being there counts here).
        std::ofstream(m_folder.Path() / "games.krh") << "";
    }

    void TearDown() override
    {
        m_dialog.reset();
        if (m_frame != nullptr) m_frame->Destroy();
        PumpPending();
    }

    CChessTextDialog& Open(const std::wstring& document)
    {
        CChessTextOptions options;
        options.openInBrowser = [this](const std::wstring& url) { m_links.m_calls.push_back(L"browser " + url); };
        m_dialog = std::make_unique<CChessTextDialog>(m_frame, m_links, *m_pictures, m_settings, document,
                                                      std::move(options), m_chain);
        m_dialog->Show();
        PumpPending();
        return *m_dialog;
    }

    void Tap(const std::wstring& href) { m_dialog->GetView()->TapLink(href); }
    // A key pressed on the view, as the toolkit hands it over.
    static void PressKey(CHtmlCtrl& view, int key, bool shift = false)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_shiftDown = shift;
        event.SetEventObject(&view);
        view.GetEventHandler()->ProcessEvent(event);
        PumpPending();
    }

    ScratchFolder m_folder{"chess_text_dialog_test"};
    std::string m_tail;
    CResourceChain m_chain;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<CBmpManager> m_pictures;
    CSettingsStore m_settings;
    RecordingFrame m_links;
    std::unique_ptr<CChessTextDialog> m_dialog;
};

TEST_F(ChessTextDialogTest, DiagramFigurinesAndLinks)
{
    CChessTextDialog& dialog = Open((m_folder.Path() / "first.krhtm").wstring());
    CHtmlCtrl* view = dialog.GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dialog.Model().GetCurrent(), PathToFileUrl(m_folder.Wide() + L"/first.krhtm"));

    // The diagram itself: e4 green, d5 red, the arrow e2-e4 drawn over e3.
    wxFileSystem files;
    std::unique_ptr<wxFSFile> png(
        files.OpenFile("fen:rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1;Ge4;Rd5;Ge2e4"));
    ASSERT_NE(png, nullptr);
    wxImage image(*png->GetStream(), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    talvorn::testing::SaveBitmapForReview(wxBitmap(image), "fen_diagram");
    // Twenty pixels a square at 96 dpi, or the smallest piece pictures when they are larger.
    const int square = image.GetWidth() / 8;
    EXPECT_EQ(image.GetHeight(), 8 * square);
    EXPECT_GE(square, (ScreenDpiX() * 20 + 48) / 96);
    // The figurine span is set in the figurine font; the diagram is an image of eight squares.
    bool figurine = false;
    bool diagram = false;
    VisitCells(view->GetInternalRepresentation(), [&](const wxHtmlCell* cell) {
        if (const auto* font = dynamic_cast<const CFigurineFontCell*>(cell))
            figurine = font->GetFace() == "KRArialLink";
        if (cell->GetWidth() == 8 * square && cell->GetHeight() == 8 * square) diagram = true;
    });
    EXPECT_TRUE(figurine);
    EXPECT_TRUE(diagram);

    const auto at = [&](int file, int rank, int dx, int dy) {
        return wxColour(image.GetRed(file * square + dx, (7 - rank) * square + dy),
                        image.GetGreen(file * square + dx, (7 - rank) * square + dy),
                        image.GetBlue(file * square + dx, (7 - rank) * square + dy));
    };
    const wxColour e4 = at(4, 3, 1, 1), d5 = at(3, 4, 1, 1), e3 = at(4, 2, square / 2, square / 2),
                   c3 = at(2, 2, square / 2, square / 2);
    EXPECT_GT(e4.Green(), e4.Red() + 40) << e4.GetAsString().ToStdString();
    EXPECT_GT(d5.Red(), d5.Green() + 40) << d5.GetAsString().ToStdString();
    EXPECT_GT(e3.Green(), e3.Red() + 40) << e3.GetAsString().ToStdString();
    EXPECT_FALSE(c3.Green() > c3.Red() + 40) << c3.GetAsString().ToStdString();
    EXPECT_EQ(files.OpenFile("fen:not a position"), nullptr);

    // Links: the program's schemes reach the frame (game 12 is the
    // database's twelfth), the web goes to the browser.
    Tap(L"https://example.org/");
    Tap(L"gm:12:40@games.krh");
    EXPECT_EQ(
        m_links.m_calls,
        (std::vector<std::wstring>{L"browser https://example.org/", L"game 11 40 " + m_folder.Wide() + L"/games.krh"}));
    talvorn::testing::SaveScreenshot(dialog, "chess_text_dialog");
}

TEST_F(ChessTextDialogTest, ZoomAndBackToTheScrollPosition)
{
    CChessTextDialog& dialog = Open((m_folder.Path() / "first.krhtm").wstring());
    CHtmlCtrl* view = dialog.GetView();
    ASSERT_NE(view, nullptr);

    const int height = view->GetInternalRepresentation()->GetHeight();
    EXPECT_TRUE(dialog.ExecuteCommand(ID_ZOOM_IN));
    EXPECT_EQ(view->GetZoomLevel(), 3);
    EXPECT_GT(view->GetInternalRepresentation()->GetHeight(), height);
    EXPECT_TRUE(dialog.ExecuteCommand(ID_ZOOM_IN));
    CCmdUIProbe zoomIn(ID_ZOOM_IN);
    zoomIn.DoUpdate(dialog, true);
    EXPECT_FALSE(zoomIn.m_enabled);
    for (int i = 0; i < 4; ++i)
        dialog.ExecuteCommand(ID_ZOOM_OUT);
    EXPECT_EQ(view->GetZoomLevel(), 0);

    // One document read: nothing to go back to, nothing loading.
    const auto enabled = [&](unsigned command) {
        CCmdUIProbe probe(command);
        probe.DoUpdate(dialog, true);
        return probe.m_enabled;
    };
    EXPECT_FALSE(enabled(ID_DOCUMENT_BACK));
    EXPECT_FALSE(enabled(ID_DOCUMENT_STOP));
    EXPECT_TRUE(enabled(ID_DOCUMENT_HOME));

    view->SetScrollPosition(25);
    const int scrolled = view->GetScrollPosition();
    ASSERT_GT(scrolled, 0);
    Tap(L"second.krhtm");
    EXPECT_EQ(dialog.Model().GetCurrent(), PathToFileUrl(m_folder.Wide() + L"/second.krhtm"));
    view->SetScrollPosition(0);
    EXPECT_TRUE(enabled(ID_DOCUMENT_BACK));
    EXPECT_TRUE(dialog.ExecuteCommand(ID_DOCUMENT_BACK));
    EXPECT_EQ(dialog.Model().GetCurrent(), PathToFileUrl(m_folder.Wide() + L"/first.krhtm"));
    EXPECT_EQ(view->GetScrollPosition(), scrolled);

    // A jump to an anchor of the same document: Back returns to where it was made.
    Tap(L"second.krhtm");
    view->SetScrollPosition(0);
    const size_t entries = dialog.Model().GetHistory().size();
    Tap(L"#end");
    EXPECT_GT(view->GetScrollPosition(), 0);
    EXPECT_EQ(dialog.Model().GetHistory().size(), entries + 1);
    EXPECT_TRUE(enabled(ID_DOCUMENT_BACK));
    EXPECT_TRUE(dialog.ExecuteCommand(ID_DOCUMENT_BACK));
    EXPECT_EQ(dialog.Model().GetCurrent(), PathToFileUrl(m_folder.Wide() + L"/second.krhtm"));
    EXPECT_EQ(view->GetScrollPosition(), 0);
    EXPECT_TRUE(dialog.ExecuteCommand(ID_DOCUMENT_BACK));
    EXPECT_EQ(dialog.Model().GetCurrent(), PathToFileUrl(m_folder.Wide() + L"/first.krhtm"));

    dialog.CloseViewer(wxID_OK);
    EXPECT_EQ(m_settings.GetInt(kZoomLevelKey, -1), 0);
    EXPECT_EQ(m_settings.GetString(kTextLastDocKey), PathToFileUrl(m_folder.Wide() + L"/first.krhtm"));
}

// As in a browser: Tab and Shift+Tab mark the links in reading order (a
// link of several words is one), the marked one scrolled into view, starting
// at the first link in view; past the last the mark goes and the focus moves
// on; Return follows the marked link.
TEST_F(ChessTextDialogTest, TabMarksTheLinksAndReturnFollowsTheMarkedOne)
{
    std::ofstream(m_folder.Path() / "links.krhtm")
        << "<html><body><p><a href=\"second.krhtm\">one</a> text <a href=\"#far\">two words</a></p>" << m_tail
        << "<p><a name=\"far\">x</a> <a href=\"second.krhtm#end\">far away</a></p></body></html>";
    CChessTextDialog& dialog = Open((m_folder.Path() / "links.krhtm").wstring());
    CHtmlCtrl* view = dialog.GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->LinkTargets(), (std::vector<std::wstring>{L"second.krhtm", L"#far", L"second.krhtm#end"}));
    view->SetFocus();
    const auto press = [&](int key, bool shift = false) { PressKey(*view, key, shift); };
    struct Step {
        int key;
        bool shift;
        int marked;
    };
    const Step steps[] = {{WXK_TAB, false, 0},  {WXK_TAB, false, 1}, {WXK_TAB, false, 2},
                          {WXK_TAB, false, -1}, {WXK_TAB, true, 2},  {WXK_TAB, true, 1},
                          {WXK_TAB, true, 0},   {WXK_TAB, true, -1}, {WXK_TAB, false, 0}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        press(steps[i].key, steps[i].shift);
        EXPECT_EQ(view->GetMarkedLink(), steps[i].marked) << "step " << i;
        if (steps[i].marked == 2) {
            EXPECT_GT(view->GetScrollPosition(), 0) << "the far link is scrolled into view";
        }
        if (steps[i].marked == 0) {
            EXPECT_EQ(view->GetScrollPosition(), 0) << "the first link is scrolled into view";
        }
    }
    // Without a mark Tab starts at the first link in view.
    view->MarkLink(-1);
    view->SetScrollPosition(view->GetInternalRepresentation()->GetHeight());
    press(WXK_TAB);
    EXPECT_EQ(view->GetMarkedLink(), 2);
    press(WXK_TAB, true);
    press(WXK_TAB, true);
    EXPECT_EQ(view->GetMarkedLink(), 0);
    talvorn::testing::SaveScreenshot(dialog, "chess_text_marked_link");
    press(WXK_RETURN);
    EXPECT_EQ(dialog.Model().GetCurrent(), PathToFileUrl(m_folder.Wide() + L"/second.krhtm"));
    EXPECT_EQ(view->GetMarkedLink(), -1) << "a new page starts without a mark";
    press(WXK_RETURN);
    EXPECT_EQ(dialog.Model().GetCurrent(), PathToFileUrl(m_folder.Wide() + L"/second.krhtm"))
        << "Return without a marked link follows nothing";
}

// Past the last link Tab goes on to the toolbar's first button; Shift+Tab
// from the first link comes round to its last button that takes the keys.
TEST_F(ChessTextDialogTest, TabLeavesTheLinksForTheToolbarsFirstButtonAndShiftTabForItsLast)
{
    std::ofstream(m_folder.Path() / "link.krhtm")
        << "<html><body><p><a href=\"second.krhtm\">one</a></p></body></html>";
    // A viewer of its own for each way: the toolkit tells wx of no focus
    // change in a window the display does not activate.
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift+Tab" : "Tab");
        CChessTextDialog& dialog = Open((m_folder.Path() / "link.krhtm").wstring());
        CHtmlCtrl* view = dialog.GetView();
        CImageToolBar* bar = dialog.GetToolBar();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(bar, nullptr);
        // The tests' resources give the bar no buttons: three of the
        // viewer's commands that are not greyed.
        for (const unsigned command : {ID_DOCUMENT_OPEN, ID_DOCUMENT_RELOAD, ID_DOCUMENT_FULLSCREEN})
            bar->AddTool(WxIdFromCommand(command), wxString::Format("command %u", command), wxBitmap(16, 16));
        bar->Realize();
        bar->UpdateWindowUI();
        PumpPending();
        std::vector<int> stops;
        for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            if (tool->IsButton() && tool->IsEnabled()) stops.push_back(tool->GetId());
        }
        ASSERT_EQ(stops.size(), 3u);
        view->SetFocus();
        PressKey(*view, WXK_TAB, shift);
        ASSERT_EQ(view->GetMarkedLink(), 0);
        PressKey(*view, WXK_TAB, shift);
        EXPECT_EQ(view->GetMarkedLink(), -1);
        EXPECT_EQ(FocusedToolId(*bar), shift ? stops.back() : stops.front());
    }
}

} // namespace

// Full screen covers the screen with the button pressed, and leaving it puts
// the window back where it was; a viewer over a window near the screen's
// corner is moved onto the screen.
TEST_F(ChessTextDialogTest, FullScreenAndBackAndKeptOnTheScreen)
{
    CChessTextDialog& dialog = Open((m_folder.Path() / "second.krhtm").wstring());
    const auto pressed = [&] {
        CCmdUIProbe probe(ID_DOCUMENT_FULLSCREEN);
        probe.DoUpdate(dialog, true);
        return probe.m_check == 1;
    };
    talvorn::testing::PumpUntil([&] { return dialog.GetClientSize().x > 0; });
    const wxPoint position = dialog.GetPosition();
    const wxSize client = dialog.GetClientSize();
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_FALSE(pressed());

    EXPECT_TRUE(dialog.ExecuteCommand(ID_DOCUMENT_FULLSCREEN));
    EXPECT_TRUE(talvorn::testing::PumpUntil([&] { return dialog.GetSize() == screen.GetSize(); }));
    EXPECT_TRUE(pressed());
    EXPECT_TRUE(dialog.ExecuteCommand(ID_DOCUMENT_FULLSCREEN));
    EXPECT_TRUE(talvorn::testing::PumpUntil([&] {
        return dialog.GetClientSize() == client && dialog.GetPosition() == position;
    })) << dialog.GetClientSize().x
        << "x" << dialog.GetClientSize().y;
    EXPECT_FALSE(pressed());
    m_dialog.reset();

    m_frame->SetSize(screen.GetRight() - 100, screen.GetBottom() - 100, 480, 640);
    CChessTextDialog& moved = Open((m_folder.Path() / "second.krhtm").wstring());
    EXPECT_TRUE(talvorn::testing::PumpUntil([&] { return screen.Contains(moved.GetRect()); }))
        << moved.GetRect().x << "," << moved.GetRect().y;
}
