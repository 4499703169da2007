// The small views: graph bars, medal strips and the medals list, the header
// line, the figurine comment edit, the board design preview and the book pane.
#include "core/chess/Game.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/GraphicsSupport.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/GameNotifier.h"
#include "databases/eco/EcoNames.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/tests/GameTestHelpers.h"
#include "platform/ScreenMetrics.h"
#include "databases/tests/ScriptedBookSource.h"
#include "views/ui/DBSBookWin.h"
#include "views/ui/DesignDemoWnd.h"
#include "views/ui/EcoStatusBar.h"
#include "views/ui/FigurineRichEdit.h"
#include "views/ui/GameHeaderStatic.h"
#include "views/ui/GraphBar.h"
#include "views/ui/MedalStrip.h"
#include "views/ui/MedalsPage.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/SortHeaderCtrl.h"
#include "widgets/ui/ReadableColour.h"

#include "ViewsTestResources.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include <memory>

namespace view_windows_test {

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// Colours are compared as #RRGGBB text, so a failed expectation prints both of them readably.
std::string Rgb(const wxColour& colour) { return colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString(); }

// Gives every test its own shown frame. The windows under test are made with new and belong to
// that frame, which deletes them when it goes. A test whose own objects must outlive a window
// detaches or destroys the window before it ends.
class ViewWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        // This switch outlives the fixture, so TearDown has to turn it back on for the tests that
        // follow.
        SetDrawingLibraryAvailable(false);
        m_frame = new wxFrame(nullptr, wxID_ANY, L"views", wxPoint(0, 0), wxSize(400, 300));
        // A frame sizes a lone child to its client area: the windows under test get a sibling.
        new wxWindow(m_frame, wxID_ANY, wxPoint(390, 290), wxSize(5, 5));
        m_frame->Show();
    }
    void TearDown() override
    {
        SetDrawingLibraryAvailable(true);
        // TearDown also runs when SetUp ended early, and then there is no frame to destroy.
        if (m_frame != nullptr) m_frame->Destroy();
        // Destroying a frame only queues its deletion; the pending events are run so that it and
        // its children are gone before the next test.
        talvorn::testing::PumpPending();
    }
    // The white ground lets a test tell pixels that were drawn from pixels that were left alone.
    static wxBitmap White(int width, int height)
    {
        wxBitmap bitmap(width, height, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        return bitmap;
    }

    // Null until SetUp has made the frame; it goes through Destroy, not delete.
    wxFrame* m_frame = nullptr;
};

// Draws the bar into a bitmap after each change and probes single pixels, so nothing depends on
// when the window itself is painted.
TEST_F(ViewWindowsTest, GraphBarSegmentsAndTheEmptyBar)
{
    auto* bar = new CGraphBar(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 20));
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const auto render = [&] {
        wxBitmap bitmap = White(100, 20);
        wxMemoryDC dc(bitmap);
        bar->Render(dc, wxSize(100, 20));
        // The bitmap is taken out of the DC before it is returned, because its pixels are read
        // while no DC holds it.
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    };
    wxBitmap empty = render();
    // Without segments the whole bar has the button face colour.
    EXPECT_EQ(Rgb(PixelAt(empty, 50, 10)), Rgb(face));

    bar->SetRedraw(false);
    // Colours are given as 0xBBGGRR, so 0x0000FF is red and 0xFF0000 is blue. The values add up to
    // 100 on a bar 100 pixels wide, one pixel per unit: red takes 0 to 59, green 60 to 89 and blue
    // the rest. The probes at 2, 61 and 99 fall inside these ranges.
    bar->SetSegment(0, 60, 0x0000FF, 0xFFFFFF);
    bar->SetSegment(1, 30, 0x00FF00, 0x000000);
    bar->SetSegment(2, 10, 0xFF0000, 0xFFFFFF);
    bar->SetRedraw(true);
    wxBitmap three = render();
    EXPECT_EQ(Rgb(PixelAt(three, 2, 1)), Rgb(wxColour(255, 0, 0)));
    EXPECT_EQ(Rgb(PixelAt(three, 61, 1)), Rgb(wxColour(0, 255, 0)));
    EXPECT_EQ(Rgb(PixelAt(three, 99, 1)), Rgb(wxColour(0, 0, 255)));
    talvorn::testing::SaveBitmapForReview(three, "graph-bar-60-30-10");

    // Widths are shares of the sum, not of 100: with 0, 5 and 0 the middle segment has 5 of 5 and
    // fills the bar from end to end.
    bar->SetSegment(0, 0, 0x0000FF, 0);
    bar->SetSegment(1, 5, 0x00FF00, 0);
    bar->SetSegment(2, 0, 0xFF0000, 0);
    wxBitmap one = render();
    for (int x : {2, 50, 99})
        EXPECT_EQ(Rgb(PixelAt(one, x, 1)), Rgb(wxColour(0, 255, 0))) << x;
    // Now the sum is 0 and there are no shares to work out; the bar looks as it did before it had
    // segments.
    bar->SetSegment(1, 0, 0x00FF00, 0);
    wxBitmap zero = render();
    EXPECT_EQ(Rgb(PixelAt(zero, 50, 10)), Rgb(face));
    bar->SetSegment(-1, 4, 0, 0); // ignored
    // Segments set to zero keep their place in the list, so there are still three, and the
    // negative index added none.
    EXPECT_EQ(bar->Segments().size(), 3u);
}

// Each medal bit that is set gives one band, lowest bit on the left. Bits 3 and 9 share 21 pixels:
// the first band takes 0 to 9 and the second 10 to 20, so the odd pixel goes to the last band.
TEST_F(ViewWindowsTest, MedalStripBandsFrameAndEmptySet)
{
    wxBitmap bitmap = White(21, 10);
    {
        wxMemoryDC dc(bitmap);
        DrawMedalStrip(dc, (1u << 3) | (1u << 9), wxRect(0, 0, 21, 10), false);
    }
    // Novelty (blue) then Sacrifice (red); the border at 21 / 2 = 10.
    EXPECT_EQ(Rgb(PixelAt(bitmap, 0, 5)), Rgb(wxColour(0, 0, 255)));
    EXPECT_EQ(Rgb(PixelAt(bitmap, 9, 5)), Rgb(wxColour(0, 0, 255)));
    EXPECT_EQ(Rgb(PixelAt(bitmap, 10, 5)), Rgb(wxColour(255, 0, 0)));
    EXPECT_EQ(Rgb(PixelAt(bitmap, 20, 5)), Rgb(wxColour(255, 0, 0)));

    const wxBitmap framed = CreateMedalBitmap((1u << 3) | (1u << 9), wxRect(0, 0, 21, 10));
    // The frame is black up to the smoothing of the line's edge.
    for (const wxPoint corner : {wxPoint(0, 0), wxPoint(20, 9)}) {
        const wxColour pixel = PixelAt(framed, corner.x, corner.y);
        // The limit is for the three channels together, an average of 16 each, which still reads
        // as black.
        EXPECT_LE(pixel.Red() + pixel.Green() + pixel.Blue(), 48) << Rgb(pixel);
    }
    EXPECT_EQ(Rgb(PixelAt(framed, 5, 5)), Rgb(wxColour(0, 0, 255)));

    wxBitmap untouched = White(21, 10);
    {
        wxMemoryDC dc(untouched);
        // Bit 16 lies above the sixteen medal bits, so the set counts as empty. The corner pixel
        // checked below shows that no frame is drawn round an empty set either.
        DrawMedalStrip(dc, 0x10000, wxRect(0, 0, 21, 10), true); // only ignored bits
    }
    EXPECT_EQ(Rgb(PixelAt(untouched, 0, 0)), Rgb(wxColour(255, 255, 255)));
    EXPECT_EQ(Rgb(PixelAt(untouched, 10, 5)), Rgb(wxColour(255, 255, 255)));
}

// Follows one set of medals through the page: stored before any window exists, shown as ticks once
// the sheet is up, then changed from the keyboard with the preview following.
TEST_F(ViewWindowsTest, MedalsPageTicksTheSetsBits)
{
    CResourceChain chain;
    chain.Add(&resources::ViewsTest());
    CPropertySheetEx sheet(m_frame, "Annotation");
    auto* page = new CMedalsPage(sheet, chain);
    sheet.AddPage(*page, "Medals");
    // 0x10208 is bits 3, 9 and 16. The page keeps the low sixteen only, which leaves 0x0208.
    page->SetMedals(0x10208); // before the page is made
    EXPECT_EQ(page->GetMedals(), 0x0208u);
    // The list does not exist until the sheet is shown, so the page itself has to hold the set
    // until then.
    EXPECT_EQ(page->List(), nullptr);
    sheet.Show();
    ASSERT_NE(page->List(), nullptr);
    // One row for each of the sixteen bits, and the row number is the bit number: rows 3 and 9 are
    // ticked for 0x0208.
    EXPECT_EQ(page->List()->GetItemCount(), 16);
    EXPECT_TRUE(page->List()->IsItemChecked(3));
    EXPECT_TRUE(page->List()->IsItemChecked(9));
    EXPECT_FALSE(page->List()->IsItemChecked(0));
    EXPECT_EQ(page->List()->GetItemText(13), L"Tactical blunder");
    EXPECT_EQ(page->Preview()->GetMedals(), 0x0208u);
    page->List()->SelectItem(0);
    // Row 0 is bit 0, so the tick turns 0x0208 into 0x0209, in the page and in the preview alike.
    page->List()->HandleKey(WXK_SPACE); // ticks the first medal
    EXPECT_EQ(page->GetMedals(), 0x0209u);
    EXPECT_TRUE(page->List()->IsItemChecked(0));
    EXPECT_EQ(page->Preview()->GetMedals(), 0x0209u);
    // The cast checks that the control was made as a CDialogHeader, which finding a window with
    // this id would not prove.
    ASSERT_NE(dynamic_cast<CDialogHeader*>(page->FindWindow(1120)), nullptr);
    EXPECT_EQ(page->FindWindow(1120)->GetLabel(), L"Search Criteria");
    sheet.Hide();
}

// An empty set shows the checkerboard. For 100 x 60 the greatest common divisor is 20, so the
// squares are 20 pixels wide.
TEST_F(ViewWindowsTest, EmptyMedalSetDrawsACheckerboardThatEndsOnTinyWindows)
{
    auto* preview = new CMedalWnd(m_frame, 389, wxPoint(0, 0), wxSize(100, 60));
    wxBitmap bitmap(100, 60, 24);
    {
        wxMemoryDC dc(bitmap);
        preview->Render(dc, wxSize(100, 60));
    }
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // A square's colour follows from (x + y) / 20 of its corner: 0 for the first is even and
    // light, 1 for the one at (20, 0) is odd and dark, 2 for the one at (20, 20) is light again.
    EXPECT_EQ(Rgb(PixelAt(bitmap, 5, 5)), Rgb(window));
    EXPECT_EQ(Rgb(PixelAt(bitmap, 25, 5)), Rgb(face)); // squares of 20 pixels
    EXPECT_EQ(Rgb(PixelAt(bitmap, 25, 25)), Rgb(window));
    // At 3 x 5 the divisor is 1 and a quarter of the shorter side is 0, so the size is raised to 1
    // at ordinary resolutions; a step of 0 would loop for ever. At 0 x 0 there is nothing to draw.
    for (const wxSize& tiny : {wxSize(3, 5), wxSize(1, 1), wxSize(0, 0)}) {
        // A bitmap needs at least one pixel each way, even where the size handed to Render is
        // zero.
        wxBitmap small(std::max(tiny.x, 1), std::max(tiny.y, 1), 24);
        wxMemoryDC dc(small);
        preview->Render(dc, tiny); // ends
    }
}

TEST_F(ViewWindowsTest, EcoStatusBarShowsTheGamesOpeningPane)
{
    RegisterEcoStrings();
    auto* bar = new CECOStatusBar(m_frame, wxID_ANY);
    // Text is put there first, so that the empty pane below shows it was cleared and not merely
    // never filled.
    bar->SetStatusText("left over");
    bar->RefreshPane();
    EXPECT_TRUE(bar->GetStatusText().empty()); // no game: the pane is disabled
    CGame game;
    CGameNotifier notifier(game);
    bar->FollowGame(&notifier);
    bar->RefreshPane();
    EXPECT_EQ(bar->GetStatusText(), L"(Startposition)");
    // The bar lives until TearDown but the game and its notifier end with this test, so the bar
    // has to let go of them first.
    bar->FollowGame(nullptr);
}

TEST_F(ViewWindowsTest, HeaderLineFollowsTheGameAndAsksForTheGameData)
{
    CGame game;
    CGameNotifier notifier(game);
    auto* header = new CGameHeaderStatic(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 10));
    header->FollowGame(&notifier);
    // The header is changed in a copy and set as a whole; it is SetHeader that reaches the window,
    // through the notifier.
    CGameHeader data = game.GetHeader();
    data.m_white = L"Aster";
    data.m_black = L"Lenk";
    data.SetResult(GameResult::Draw);
    game.SetHeader(data);
    EXPECT_EQ(header->GetLabel(), L"Aster - Lenk 1/2\r\n");
    // The window was made 10 pixels high and has sized itself to its text when the header changed.
    EXPECT_EQ(header->GetSize().y, header->CalcTextHeight(200));
    EXPECT_GT(header->GetSize().y, 10);
    // Too narrow for the players: they wrap between words, the window grows.
    const int lineHeight = header->GetCharHeight();
    // This width holds "Aster - " and 8 pixels more, too few for "Lenk", so the second name needs
    // another line.
    EXPECT_GE(header->CalcTextHeight(header->GetTextExtent("Aster - ").x + 8),
              header->CalcTextHeight(200) + lineHeight);
    // The inset leaves the same narrow width out of 200, so the text wraps there as well. At 400
    // the inset still leaves more than 200 pixels, enough for one line.
    header->SetRightInset(200 - (header->GetTextExtent("Aster - ").x + 8)); // a button over the right part
    EXPECT_GE(header->CalcTextHeight(200), header->CalcTextHeight(400) + lineHeight);
    header->SetRightInset(0);

    int asked = 0;
    // The command is caught at the frame, which shows that it travels up from the header to its
    // parent.
    m_frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++asked; }, WxIdFromCommand(ID_GAME_DATA));
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    header->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(asked, 1);
    // Letting go of the game empties the line, and is needed before the notifier goes out of
    // scope.
    header->FollowGame(nullptr);
    EXPECT_EQ(header->GetLabel(), L"");
}

// Types a figurine between two letters and checks text, caret and font, then runs the edit
// commands on the result.
TEST_F(ViewWindowsTest, FigurineEditSetsFigurineRunsInTheFigurineFont)
{
    auto* edit = new CFigurineRichEdit(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 80));
    const wxFont figurine(wxFontInfo(12).FaceName(L"DejaVu Serif"));
    edit->SetFigurineFont(figurine);
    edit->SetCommentText(L"ab");
    EXPECT_FALSE(edit->HasFigurines());
    // An empty selection between a and b: the typed character goes in at 1 and the caret ends up
    // at 2.
    edit->SetSelection(1, 1);
    const wchar_t fig = 0xE001;
    edit->TypeChar(fig);
    EXPECT_EQ(edit->GetCommentText(), std::wstring(L"a") + fig + L"b");
    EXPECT_TRUE(edit->HasFigurines());
    long start = 0;
    long end = 0;
    edit->GetSelection(&start, &end);
    EXPECT_EQ(start, 2);
    wxTextAttr style;
    // Position 1 is the figurine, and only a run of its own can carry the other font there.
    ASSERT_TRUE(edit->GetStyle(1, style));
    EXPECT_EQ(style.GetFont().GetFaceName(), figurine.GetFaceName());

    // The edit commands and their updates.
    CCmdUIProbe cut(ID_EDIT_CUT);
    cut.DoUpdate(*edit, true);
    // With only a caret there is nothing to cut; after Select All there is.
    EXPECT_FALSE(cut.m_enabled);
    EXPECT_TRUE(edit->ExecuteCommand(ID_EDIT_SELECT_ALL));
    // A new probe, so that the state left by the first update cannot pass for the result of the
    // second.
    cut = CCmdUIProbe(ID_EDIT_CUT);
    cut.DoUpdate(*edit, true);
    EXPECT_TRUE(cut.m_enabled);
    EXPECT_FALSE(edit->HasCommandHandler(ID_EDIT_COPY));
    // Everything is still selected, so this empties the text, and Select All is then disabled for
    // want of anything to select.
    EXPECT_TRUE(edit->ExecuteCommand(ID_EDIT_CLEAR));
    EXPECT_EQ(edit->GetCommentText(), L"");
    CCmdUIProbe all(ID_EDIT_SELECT_ALL);
    all.DoUpdate(*edit, true);
    EXPECT_FALSE(all.m_enabled);
}

// Live windows and a null sender are accepted; the address of a deleted window is not.
TEST_F(ViewWindowsTest, CommandsFromWindowsThatAreGone)
{
    auto* live = new wxWindow(m_frame, wxID_ANY);
    EXPECT_FALSE(IsInvalidCommandWindow(100, live));
    EXPECT_FALSE(IsInvalidCommandWindow(0, live));
    EXPECT_FALSE(IsInvalidCommandWindow(100, nullptr));
    auto* gone = new wxWindow(m_frame, wxID_ANY);
    // After the delete this address may be compared but not followed, so the check has to work
    // without touching the window.
    const wxWindow* address = gone;
    delete gone;
    EXPECT_TRUE(IsInvalidCommandWindow(100, address));
}

TEST_F(ViewWindowsTest, DesignPreviewDrawsThePositionWithTheChosenPictures)
{
    // The preview is eight squares wide and two high, and the tighter side decides: 240 / 8 = 30
    // is less than 80 / 2 = 40, while 40 / 2 = 20 is less than 30.
    EXPECT_EQ(CDesignDemoWnd::WantedSquareSize(240, 80), 30);
    EXPECT_EQ(CDesignDemoWnd::WantedSquareSize(240, 40), 20);
    const std::string path = std::string(TALVORN_BINARY_DIR) + "/lib/libZNTextures.096.so";
    CBmpManager manager(std::wstring(path.begin(), path.end()), [](const std::wstring&) {});
    auto* preview = new CDesignDemoWnd(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 50));
    preview->m_manager = &manager;
    preview->m_position = CPosition(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    wxBitmap bitmap = White(200, 50);
    {
        wxMemoryDC dc(bitmap);
        preview->Render(dc, wxSize(200, 50));
    }
    // Squares of 25 (asked for 25): the plain board's dark b8 shows in its colour.
    EXPECT_EQ(Rgb(PixelAt(bitmap, 26, 1)), Rgb(ToWxColour(manager.m_darkColour)));
    talvorn::testing::SaveBitmapForReview(bitmap, "design-preview");
    preview->m_pieceSet = 99; // beyond the table: the window colour only
    {
        // The same bitmap is drawn over, so the board colour left at the probed pixel has to be
        // painted out by the window colour.
        wxMemoryDC dc(bitmap);
        preview->Render(dc, wxSize(200, 50));
    }
    EXPECT_EQ(Rgb(PixelAt(bitmap, 26, 1)), Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));

    // Squares of 17, smaller than every size of the set (the handheld's
    // preview): the smallest pictures are drawn smaller, not left out.
    preview->m_pieceSet = 0;
    bitmap = White(136, 34);
    {
        wxMemoryDC dc(bitmap);
        preview->Render(dc, wxSize(136, 34));
    }
    // 136 / 8 and 34 / 2 both give 17, so x = 18 is just inside the second square.
    EXPECT_EQ(Rgb(PixelAt(bitmap, 18, 1)), Rgb(ToWxColour(manager.m_darkColour)));
    // (8, 8) is the middle of the first square and (1, 1) its corner; they would be equal if no
    // piece were drawn.
    EXPECT_NE(Rgb(PixelAt(bitmap, 8, 8)), Rgb(PixelAt(bitmap, 1, 1))) << "the a8 rook";
}

} // namespace

namespace {

// Records the moves the pane sends and enters them in no game, so the position shown stays the
// start position from one tap to the next.
class CRecordingMoveSink : public CBoardMoveSink {
public:
    bool OnBoardMove(const ChessMove& move) override
    {
        m_moves.push_back(move);
        return true;
    }
    std::vector<ChessMove> m_moves;
};

CMoveNode StartMove(const char* text)
{
    const CPosition start;
    CMoveNode node(LegalMove(start, text));
    // The move's details are worked out from the position before the move, here the start
    // position.
    node.CompleteMoveInfo(start);
    return node;
}

CBookStatistics WhiteWins(int games)
{
    CBookStatistics record;
    // All the games go into the third count, the one the result bar shows as its first segment.
    record.SetResults(0, 0, games);
    return record;
}

// The darkest pixel of a rectangle of the bitmap, by its green channel.
int DarkestGreen(const wxBitmap& bitmap, const wxRect& rect)
{
    // An empty rectangle gives 255. For grey text one channel is enough, since all three are
    // equal.
    int darkest = 255;
    // GetBottom is the last row inside the rectangle, so that row is left out: y 10 with height 20
    // reads rows 10 to 28. The columns go the same way.
    for (int y = rect.y; y < rect.GetBottom(); ++y)
        for (int x = rect.x; x < rect.GetRight(); ++x)
            darkest = std::min(darkest, static_cast<int>(PixelAt(bitmap, x, y).Green()));
    return darkest;
}

// On a handheld (240 pixels wide, 128 dpi) the book's columns take the
// width of their texts: Move, N, % and Elo all show, each whole.
TEST_F(ViewWindowsTest, BookColumnsFitTheirTextsAndAHandheldsWidth)
{
    RegisterNotationStrings();
    CScreenInfo handheld;
    handheld.m_dpiX = 128;
    handheld.m_dpiY = 131;
    handheld.m_width = 240;
    handheld.m_height = 320;
    SetScreenInfoForTests(handheld);
    // The screen is put back by a destructor because a failed ASSERT returns from the middle of
    // the test.
    struct Unpin {
        ~Unpin() { SetScreenInfoForTests(std::nullopt); }
    } unpin;
    auto ownedLocal = std::make_unique<talvorn::testing::CScriptedBookSource>();
    // The reference is taken before the pointer is moved away; the source then belongs to the
    // notifier and lives as long as it does.
    talvorn::testing::CScriptedBookSource& local = *ownedLocal;
    CBookNotifier books(std::move(ownedLocal), std::make_unique<talvorn::testing::CScriptedBookSource>());
    CGame game;
    CGameNotifier gameNotifier(game);
    auto* pane = new CDBSBookWin(m_frame, kBookPaneId, CResourceChain::Program(), wxPoint(0, 0), wxSize(240, 97));
    pane->Attach(&books, nullptr);
    pane->FollowGame(&gameNotifier, nullptr);
    std::vector<CMoveNode> moves;
    std::vector<CBookStatistics> statistics;
    for (const char* move : {"e2e4", "d2d4", "g1f3", "c2c4", "b1c3", "g1h3", "f2f4"}) {
        moves.push_back(StartMove(move));
        statistics.push_back(WhiteWins(12345));
        statistics.back().m_ratedWhiteGames = 10;
        // The Elo shown is the average, 24870 / 10 = 2487.
        statistics.back().m_whiteRatingSum = 24870;
    }
    local.AnswerLast(moves, statistics);
    CBookListCtrl* list = pane->GetList();
    ASSERT_EQ(list->GetItemCount(), 7);
    ASSERT_EQ(list->GetCell(0, kBookColumnElo).m_text, L"2487");

    EXPECT_LE(list->GetColumnsWidth(), list->GetClientSize().x) << "no sideways scrolling";
    for (int column = 0; column < kBookColumnYear; ++column) {
        EXPECT_GE(list->GetColumnWidth(column), list->GetTextExtent(list->GetColumnTitle(column)).x) << column;
        // The column must be wider than its text, not just equal to it, so that some margin is
        // left.
        for (int row = 0; row < list->GetItemCount(); ++row)
            EXPECT_GT(list->GetColumnWidth(column), list->GetTextExtent(list->GetCell(row, column).m_text).x)
                << row << " " << column;
    }
    EXPECT_EQ(list->GetColumnWidth(kBookColumnYear), 0) << "hidden";
    // The pane goes before the notifiers it follows, which are locals of this test.
    pane->Destroy();
}

TEST_F(ViewWindowsTest, BookPaneTapsReachItsModelsAndScoresOfFewGamesDrawGrey)
{
    RegisterNotationStrings();
    auto ownedLocal = std::make_unique<talvorn::testing::CScriptedBookSource>();
    talvorn::testing::CScriptedBookSource& local = *ownedLocal;
    CBookNotifier books(std::move(ownedLocal), std::make_unique<talvorn::testing::CScriptedBookSource>());
    CGame game;
    CGameNotifier gameNotifier(game);
    CRecordingMoveSink sink;
    auto* pane = new CDBSBookWin(m_frame, kBookPaneId, CResourceChain::Program(), wxPoint(0, 0), wxSize(300, 200));
    // Hidden before it is attached: the pane must not query the source while nobody sees it.
    pane->Hide();
    pane->Attach(&books, nullptr);
    pane->FollowGame(&gameNotifier, &sink);
    EXPECT_TRUE(local.m_queries.empty()) << "hidden";
    pane->Show();
    ASSERT_EQ(local.m_queries.size(), 1u) << "shown: asked once";

    // 39 of the position's 2,000 games: its score is grey.
    CBookStatistics position;
    position.m_allGames = 2000;
    local.AnswerLast({StartMove("e2e4"), StartMove("d2d4"), StartMove("c2c4")},
                     {WhiteWins(900), WhiteWins(500), WhiteWins(39)}, position);
    CBookListCtrl* list = pane->GetList();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetSelection(), 0);

    // A tap on a row selects it in the model, shows its results and plays it.
    const wxRect second = list->GetRowRect(1);
    list->HandleClick(wxPoint(second.x + 5, second.y + second.height / 2), false);
    EXPECT_EQ(pane->Model().List().GetSelection(), 1);
    ASSERT_FALSE(pane->GetResultBar()->Segments().empty());
    // The bar now shows the tapped move's 500 games, not the 900 of the row selected at first.
    EXPECT_EQ(pane->GetResultBar()->Segments()[0].m_value, 500);
    ASSERT_EQ(sink.m_moves.size(), 1u);
    EXPECT_EQ(sink.m_moves[0], LegalMove(CPosition(), "d2d4"));

    // A tap on the N title turns the order round.
    CSortHeaderCtrl& header = list->GetHeader();
    const int titleX = list->GetColumnLeft(kBookColumnGames) + list->GetColumnWidth(kBookColumnGames) / 2;
    // A press and a release on the same spot make the tap; they are handed straight to the header,
    // without the real pointer.
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(titleX, 3));
        header.GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_TRUE(pane->Model().List().IsSortAscending());
    EXPECT_EQ(list->GetCell(0, kBookColumnGames).m_text, L"39");
    // By games the order was 900, 500, 39 and is now 39, 500, 900: d4 is in the middle both times,
    // so its row is still 1.
    EXPECT_EQ(pane->Model().List().GetSelection(), 1) << "d4 stayed selected";

    // Rendered: the grey score (row 0 now, not selected) against a black one.
    wxBitmap bitmap(list->GetClientSize().x, list->GetClientSize().y, 24);
    {
        wxMemoryDC dc(bitmap);
        list->Render(dc, list->GetClientSize());
    }
    // The grey of few games, as it reads on its row (darker on a light theme).
    const wxRect greyCell = list->GetCellRect(0, kBookColumnScore);
    const wxColour readableGrey =
        ReadableOn(wxColour(0x90, 0x90, 0x90), talvorn::testing::PixelAt(bitmap, greyCell.x + 1, greyCell.y + 1));
    // Smoothed edges are lighter than the strokes here, so the darkest pixel gives the colour the
    // text was drawn in.
    const int grey = DarkestGreen(bitmap, greyCell);
    EXPECT_EQ(grey, readableGrey.Green()) << "drawn in 0x909090 made readable";
    EXPECT_GT(grey, 0x50);
    // Row 2 is now the move with 900 games, whose score is drawn in the normal text colour.
    EXPECT_LT(DarkestGreen(bitmap, list->GetCellRect(2, kBookColumnScore)), 0x50);

    // A source without statistics: the moves alone, in 70-pixel columns
    // filling down, then right; a tap in the second column reaches its item.
    local.m_statistics = false;
    // Changing the source and back makes the pane ask again; setting the flag alone tells it
    // nothing.
    books.MakeCurrent(true);
    books.MakeCurrent(false);
    EXPECT_TRUE(list->IsListView());
    EXPECT_EQ(list->GetHeaderHeight(), 0);
    std::vector<CMoveNode> many;
    std::vector<ChessMove> legal;
    CPosition start;
    start.GetLegalMoves(legal);
    for (const ChessMove& move : legal) {
        CMoveNode node(move);
        node.CompleteMoveInfo(start);
        many.push_back(node);
    }
    local.AnswerLast(many);
    const int rows = list->GetListViewRows();
    // The start position has 20 legal moves, so fewer rows than that means a second column exists.
    ASSERT_LT(rows, 20);
    // Item number rows heads the second column, so rows + 1 is the second one there: one column
    // across and one row down.
    const wxRect item = list->GetRowRect(rows + 1);
    EXPECT_EQ(item.x, ScaleX(70));
    EXPECT_EQ(item.y, list->GetRowHeight());
    list->HandleClick(wxPoint(item.x + 3, item.y + 3), false);
    EXPECT_EQ(pane->Model().List().GetSelection(), rows + 1);
    // One move from the row tap and one from this tap; the tap on the title played nothing.
    EXPECT_EQ(sink.m_moves.size(), 2u);
    pane->Destroy();
}

} // namespace

} // namespace view_windows_test
