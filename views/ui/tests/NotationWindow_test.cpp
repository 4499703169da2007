// The text item control's drawing and the notation pane on the display.
#include "core/chess/MoveEntryAction.h"
#include "core/pgn/PgnReader.h"
#include "core/tests/GameTestHelpers.h"
#include "core/util/StringTable.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/GameNotifier.h"
#include "platform/ScreenMetrics.h"
#include "views/board/ui/BmpManager.h"
#include "views/board/ui/BoardRender.h"
#include "views/ui/BoardDiagram.h"
#include "views/ui/NotationWindow.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// Checks the text item control and the notation pane by laying out real windows, drawing them into
// bitmaps and sending them mouse events. A game reaches the pane through a notifier: the pane
// follows it, turns moves and annotations into items, and clicks on those items act back on the
// game or ask for the annotation sheet. The sheet is replaced by a recorder, so no dialog opens
// during a test. Some tests also save their picture for a person to look at.
class CFakeSheet : public INotationSheetPrompt {
public:
    std::optional<CAnnotationList> ShowSheet(const CNotationSheetRequest& request) override
    {
        m_pages.push_back(request.m_page);
        // An empty result hands no annotations back; the tests look at which pages were asked for.
        return std::nullopt;
    }
    // One entry for each request, in order, so the size also tells how often a sheet was asked
    // for.
    std::vector<NotationSheetPage> m_pages;
};

class NotationWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        RegisterNotationStrings();
        m_frame = new wxFrame(nullptr, wxID_ANY, L"notation", wxPoint(0, 0), wxSize(420, 320));
        // A frame stretches a lone child over its whole client area; this small sibling keeps the
        // tested window at the size it was given.
        new wxWindow(m_frame, wxID_ANY, wxPoint(410, 310), wxSize(5, 5));
        m_frame->Show();
    }
    void TearDown() override
    {
        // The frame may be null when SetUp stopped early. Its deletion is queued, and the pumping
        // that follows lets it take place between tests.
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    // Draws the control's client area through its own Render, without waiting for a paint event.
    wxBitmap Snapshot(CTextItemCtrl& ctrl)
    {
        const wxSize size = ctrl.GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        ctrl.Render(dc, size);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }
    // Turns an item's place in the document into a point in the window by taking off the top of
    // the view. A fragment spanning 10 to 50 across and 100 to 120 down, with the view at 40,
    // gives (30, 70). The item must already be laid out, as its first fragment is read without a
    // check.
    static CPoint Centre(const CTextItem& item, const CTextItemModel& model)
    {
        const CRect& r = item.m_fragments.front()->m_rect;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2 - model.GetViewRect().top};
    }
    // Hands a mouse event directly to the window, so neither the real pointer nor the stacking of
    // windows matters.
    static void Click(wxWindow& window, CPoint point, wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(point.x, point.y));
        event.SetEventObject(&window);
        window.GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* m_frame = nullptr;
};

// Counts the pixels of a colour inside a rectangle.
int CountColour(const wxBitmap& bitmap, const CRect& rect, const wxColour& colour)
{
    // The colour must match exactly. The right and bottom edges are not part of the rectangle, so
    // {0, 0, width, height} covers a whole bitmap, and the rectangle must lie inside it.
    const wxImage image = bitmap.ConvertToImage();
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colour) ++count;
    return count;
}

// Counts the pixels of blue ink (the text colour, smoothed) in a rectangle.
int CountBlue(const wxBitmap& bitmap, const CRect& rect)
{
    // The limits let smoothed edges count while they are mostly ink: three parts blue to one part
    // white has red and green near 64 and counts, one part blue to three parts white has them near
    // 191 and does not.
    const wxImage image = bitmap.ConvertToImage();
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (image.GetBlue(x, y) > 128 && image.GetRed(x, y) < 128 && image.GetGreen(x, y) < 128) ++count;
    return count;
}

// Lays out two texts and one picture used twice, then reads the selection, the underline and the
// transparent colour from a single snapshot.
TEST_F(NotationWindowTest, TextItemsDrawSelectionUnderlineAndMagentaKey)
{
    auto* ctrl = new CTextItemCtrl(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    CTextItemModel& model = ctrl->Model();
    model.SetLeftMargin(2);
    model.SetLineGap(1);
    // Colours hold red in the low byte, so 0xFF0000 is blue, the ink that CountBlue looks for.
    model.InsertItem(0, L"plain", nullptr, 0, 0xFF0000, 0, 0, 0);
    model.InsertItem(1, L"under", nullptr, TextItemFlag::Underlined, 0xFF0000, 0, 0, 0);
    // The picture is magenta with its left five columns painted black, giving one half that the
    // key should hide and one that it should leave.
    wxBitmap keyed(10, 10, 24);
    {
        // The device context lives in its own block, so the bitmap is free again before an item
        // takes it.
        wxMemoryDC dc(keyed);
        dc.SetBackground(wxBrush(ToWxColour(kMagenta)));
        dc.Clear();
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(0, 0, 5, 10);
    }
    auto picture = std::make_shared<CBitmapItemImage>(keyed);
    // Both items share the same picture and differ in the flag alone, so a difference in drawing
    // must come from MagentaKey.
    model.InsertItem(2, {}, picture, TextItemFlag::MagentaKey, 0, 0, 0, 0);
    model.InsertItem(3, {}, picture, 0, 0, 0, 0, 0);
    model.SelectItemAt(0);
    const wxBitmap shot = Snapshot(*ctrl);

    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    EXPECT_GT(CountColour(shot, model.GetItem(0).Area(), highlight), 0);
    EXPECT_EQ(CountColour(shot, model.GetItem(1).Area(), highlight), 0);
    // The underlined text has a row of text colour at its foot that the plain one lacks.
    auto inkRows = [&](const CRect& area) {
        int rows = 0;
        for (int y = area.top; y < area.bottom; ++y)
            if (CountBlue(shot, {area.left, y, area.right, y + 1}) > area.Width() * 3 / 4) ++rows;
        return rows;
    };
    EXPECT_GT(inkRows(model.GetItem(1).Area()), 0);
    EXPECT_EQ(inkRows(model.GetItem(0).Area()), 0);
    // Magenta is the key for the keyed picture only.
    const CRect keyedArea = model.GetItem(2).Area();
    const CRect opaqueArea = model.GetItem(3).Area();
    // Seven pixels in is the magenta half, two pixels in the black half, and five down is the
    // middle of the height. The keyed picture lets the window colour through; the other keeps its
    // magenta.
    EXPECT_EQ(PixelAt(shot, keyedArea.left + 7, keyedArea.top + 5), window);
    EXPECT_EQ(PixelAt(shot, keyedArea.left + 2, keyedArea.top + 5), *wxBLACK);
    EXPECT_EQ(PixelAt(shot, opaqueArea.left + 7, opaqueArea.top + 5), ToWxColour(kMagenta));
    talvorn::testing::SaveBitmapForReview(shot, "text_items");
}

TEST_F(NotationWindowTest, ScrollUnderAPageEqualsAFullRedrawAndAnEmptyControlHasNothingToScroll)
{
    auto* ctrl = new CTextItemCtrl(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 120));
    CTextItemModel& model = ctrl->Model();
    model.SetLineGap(1);
    model.SetLeftMargin(2);
    model.OnSize(200, 100); // settle the view before the items
    // A range no larger than the thumb means there is nothing to scroll.
    EXPECT_LE(ctrl->GetScrollRange(wxVERTICAL), ctrl->GetScrollThumb(wxVERTICAL));

    // The sixty insertions are bracketed as one update.
    model.BeginUpdate();
    // Every third item ends its line, so there are at least 20 lines, enough to scroll. Odd items
    // are red (0x0000FF) and even ones black, which makes misplaced content show up in the
    // comparison.
    for (int i = 0; i < 60; ++i)
        model.InsertItem(i, L"item " + std::to_wstring(i), nullptr, i % 3 == 2 ? TextItemFlag::EndsLine : 0,
                         0x0000FF * (i % 2), 0, 0, 0);
    model.EndUpdate();
    // Two steps down bring the view to its place by scrolling, the state that the full redraw is
    // compared with.
    model.OnScroll(ScrollCode::LineDown, 0);
    model.OnScroll(ScrollCode::LineDown, 0);
    const wxBitmap scrolled = Snapshot(*ctrl);
    // The layout is rebuilt and the view put back at the same top, so the two pictures differ only
    // in how they came about.
    model.ResetLayout();
    model.OnScroll(ScrollCode::ThumbPosition, model.GetViewRect().top); // same place
    ctrl->SetReadOnly(false);                                           // draws the whole view
    const wxBitmap full = Snapshot(*ctrl);
    // The count of black pixels gives a failure some numbers to read; the byte comparison that
    // follows is the strict check.
    EXPECT_EQ(CountColour(scrolled, {0, 0, scrolled.GetWidth(), scrolled.GetHeight()}, *wxBLACK),
              CountColour(full, {0, 0, full.GetWidth(), full.GetHeight()}, *wxBLACK));
    const wxImage a = scrolled.ConvertToImage();
    const wxImage b = full.ConvertToImage();
    // An image holds three bytes for each pixel: red, green and blue.
    EXPECT_EQ(0, memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3));
}

// Uses real item positions to click on a main line move, a variation move and a comment, then runs
// one command through the pane's command target.
TEST_F(NotationWindowTest, ClicksMoveTheGameAndDoubleClicksOpenTheSheetOnTheirPage)
{
    CMessageQueue queue;
    CGame game;
    // The notifier refers to the game and the queue, so both are declared before it and outlive
    // it.
    CGameNotifier notifier(game, queue);
    auto* window = new CNotationWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
    CFakeSheet sheet;
    window->SetSheetPrompt(&sheet);
    window->FollowGame(&notifier);
    Play(game, {"e2e4", "e7e5", "g1f3"});
    // Going back stands the game before 2.Nf3, so the bishop move is entered as a variation to it.
    game.GoBack();
    game.EnterMoveWithAction(Legal(game, "f1c4"), MoveEntryAction::NewVariation, 0);
    // Node 1 is the position after 1.e4, so the annotations set next belong to that move.
    game.GoToNode(game.GetMainLine(), 1);
    CAnnotationList list;
    list.SetTextAfter(L"the best first move", 0);
    list.SetMedals(1);
    game.SetCurrentMoveAnnotations(list);
    // The game is moved to the end of the main line so that the click on 1.e4 below has a visible
    // effect, from 3 back to 1.
    game.GoToNode(game.GetMainLine(), 3);

    CNotationModel& model = window->Notation();
    // Finds an item by its exact text. It is called anew for each click, since the reference
    // points into the model and a click may change the items. A missing text is reported as a
    // failure, and item 0 is returned just so that there is something to return.
    auto find = [&](const std::wstring& text) -> const CTextItem& {
        for (int i = 0; i < model.GetItemCount(); ++i)
            if (model.GetItem(i).m_text == text) return model.GetItem(i);
        ADD_FAILURE();
        return model.GetItem(0);
    };
    Click(*window, Centre(find(L"1.e4"), model), wxEVT_LEFT_DOWN);
    EXPECT_EQ(game.GetCurrentCount(), 1);
    // The bishop move exists only in the variation, so leaving the main line proves that the click
    // followed the right item.
    Click(*window, Centre(find(L"2.Bc4"), model), wxEVT_LEFT_DOWN);
    EXPECT_FALSE(game.IsInMainLine());
    // A double click on the text after the move must ask for the page of that text.
    Click(*window, Centre(find(L"the best first move"), model), wxEVT_LEFT_DCLICK);
    ASSERT_EQ(sheet.m_pages.size(), 1u);
    EXPECT_EQ(sheet.m_pages[0], NotationSheetPage::TextAfter);
    // "Comment..." through the pane's command target.
    EXPECT_TRUE(window->CommandTarget()->ExecuteCommand(32839));
    EXPECT_EQ(sheet.m_pages.size(), 2u);
    window->Notation().SetDiagramsAsPictures(true);
    talvorn::testing::SaveBitmapForReview(Snapshot(*window), "notation");
}

} // namespace

namespace {

// The first game of the masters' collection with a variation, comments,
// symbols, an evaluation, medals and a diagram, for review
// ($TALVORN_SCREENSHOT_DIR).
// The handheld's notation column: about 84 pixels at a 16-pixel font, too
// narrow for a numbered move with a check sign. The line breaks between the
// number and the move; no fragment reaches past the column or cuts the move.
TEST_F(NotationWindowTest, NarrowColumnBreaksANumberedMoveAfterItsNumber)
{
    CMessageQueue queue;
    CGame game;
    // Starting at move 37 makes the number two digits wide, and the capture with check makes the
    // move long as well: 37.Qxe6+ is the text that has to break.
    game.SetStart(true, CPosition(L"4k3/8/4p3/8/8/8/Q7/4K3 w - - 0 37"));
    game.ReplaceMoves(CMoveLine());
    Play(game, {"a2e6", "e8f8", "e6e7", "f8g8"});
    CGameNotifier notifier(game, queue);
    auto* window = new CNotationWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(84, 200));
    // The toolkit's font as the handheld's 128 dpi scales it.
    window->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Scaled(128.0f / 96.0f));
    {
        // Measures with the window's own font that the whole move is wider than the 84-pixel
        // column. If it fitted, there would be no break to test.
        wxClientDC dc(window);
        dc.SetFont(window->GetFont());
        ASSERT_GT(dc.GetTextExtent(L"37.Qxe6+").x, 84) << "the font fits the move: the column is not too narrow";
    }
    window->FollowGame(&notifier);
    CTextItemModel& model = window->Notation();
    model.ResetLayout();

    const int right = window->GetClientSize().x;
    std::vector<std::vector<std::wstring>> moves;
    for (int i = 0; i < model.GetItemCount(); ++i) {
        const CTextItem& item = model.GetItem(i);
        // All four moves are made by a queen or a king, so an item without a Q or a K in its text
        // is not one of them.
        if (item.m_text.find(L"Q") == std::wstring::npos && item.m_text.find(L"K") == std::wstring::npos) continue;
        std::vector<std::wstring> parts;
        // A fragment is a slice of the item's text with its own rectangle. Collecting the slices
        // in order shows where the line was broken.
        for (const auto& fragment : item.m_fragments) {
            parts.push_back(item.m_text.substr(fragment->m_first, fragment->m_count));
            EXPECT_LE(fragment->m_rect.right, right) << parts.back();
        }
        moves.push_back(parts);
    }
    // White's moves split after the number and its dot. Black's carry no number and stay in one
    // piece.
    const std::vector<std::vector<std::wstring>> expected{{L"37.", L"Qxe6+"}, {L"Kf8"}, {L"38.", L"Qe7+"}, {L"Kg8"}};
    EXPECT_EQ(moves, expected);
    talvorn::testing::SaveBitmapForReview(Snapshot(*window), "notation_narrow_column");
}

// Builds a notation with many kinds of item from a real game. Apart from the item count the result
// is judged by eye, from the saved picture.
TEST_F(NotationWindowTest, MastersGameWithEveryKindOfItem)
{
    const std::filesystem::path pgn = std::filesystem::path(TALVORN_SOURCE_DIR) / "../shared/data/pgn/masters.pgn";
    if (!std::filesystem::exists(pgn)) GTEST_SKIP() << "no " << pgn << ": the shared data is absent";
    std::ifstream in(pgn, std::ios::binary);
    // Reads at most 200000 bytes, and the string is then cut to what was really read, so a shorter
    // file leaves no zero bytes at the end.
    std::string bytes(200000, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    PgnGameParts parts;
    ASSERT_TRUE(ParsePgnGameParts(std::wstring(bytes.begin(), bytes.end()), parts));
    CMessageQueue queue;
    CGame game;
    game.LoadHeader(parts.header);
    game.ReplaceMoves(std::move(parts.mainLine));
    // The steps below use entry 5 and node 8 of the main line, so a short game must stop the test
    // here.
    ASSERT_GT(game.GetMainLine().GetSize(), 12);
    CGameNotifier notifier(game, queue);
    auto* window = new CNotationWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
    window->FollowGame(&notifier);

    game.GoToNode(game.GetMainLine(), 5);
    std::vector<ChessMove> moves;
    CPosition position = game.GetCurrentPosition();
    position.GetLegalMoves(moves);
    // Enters the first legal move that differs from the one played at this point, so a true
    // variation arises whatever the game is.
    for (const ChessMove& move : moves) {
        if (game.GetMainLine()[5].IsSameMove(move)) continue;
        game.EnterMoveWithAction(move, MoveEntryAction::NewVariation, 0);
        break;
    }
    game.GoToNode(game.GetMainLine(), 8);
    CAnnotationList list;
    list.SetTextBefore(L"The critical moment.", 0);
    list.SetTextAfter(L"A strong move that keeps the initiative and prepares the break in the centre.", 0);
    list.SetSymbols(0, 1, 14);
    list.SetEval(42, 18, L"");
    list.SetMedals(0x5);
    list.SetDiagram(true);
    list.SetArrows({ArrowItem{}});
    game.SetCurrentMoveAnnotations(list);
    window->Notation().SetDiagramsAsPictures(true);
    // The variation, the texts and the diagram add items beyond those of the moves, so there must
    // be more items than main line moves.
    EXPECT_GT(window->Notation().GetItemCount(), game.GetMainLine().GetSize());
    talvorn::testing::SaveBitmapForReview(Snapshot(*window), "notation_masters");
}

} // namespace

namespace {

// Each char becomes one wide character, which is exact for a plain ASCII path.
std::wstring TexturesLibraryPath()
{
    const std::string path = std::string(TALVORN_BINARY_DIR) + "/lib/libZNTextures.096.so";
    return std::wstring(path.begin(), path.end());
}

// The big notation's diagram drawn with the board pictures: the same picture
// the board renderer makes of the position after the move.
TEST_F(NotationWindowTest, DiagramPictureIsTheBoardRenderersPicture)
{
    CBmpManager pictures(TexturesLibraryPath(), [](const std::wstring&) {});
    ASSERT_FALSE(pictures.m_pieces.empty()) << "the textures library has no piece sets";
    CMessageQueue queue;
    CGame game;
    Play(game, {"e2e4"});
    CAnnotationList list;
    // The diagram belongs to the move just played, so it shows the position after 1.e4.
    list.SetDiagram(true);
    game.SetCurrentMoveAnnotations(list);
    CGameNotifier notifier(game, queue);
    auto* window = new CNotationWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
    // The window calls this for a diagram's picture and passes the position and the square size it
    // wants.
    window->SetDiagramMaker([&pictures](const CPosition& position, int squareSize) {
        return DrawBoardDiagram(pictures, position, squareSize);
    });
    window->FollowGame(&notifier);
    window->Notation().SetDiagramsAsPictures(true);

    const CTextItemModel& model = window->Notation();
    const CTextItem* diagram = nullptr;
    // The pointer leads into the model's items, which are not changed again before the picture is
    // compared.
    for (int i = 0; i < model.GetItemCount(); ++i)
        if (KindOf(model.GetItem(i).m_user2) == NotationKind::DiagramPicture) diagram = &model.GetItem(i);
    ASSERT_NE(diagram, nullptr);
    // The cast gives null when the item carries another kind of image, and the next check stops
    // the test.
    const auto* image = dynamic_cast<const CBitmapItemImage*>(diagram->m_image.get());
    ASSERT_NE(image, nullptr);

    // The test library carries pieces of 25 and 40 pixels only: squares of
    // 20 take the smallest.
    std::vector<CTextureSize>& pieceSizes = pictures.m_pieces[static_cast<size_t>(pictures.m_pieceSet)].m_sizes;
    int size = ScaleX(20);
    // Takes 25 when no piece set is as small as the scaled square. Unscaled, 20 is below both 25
    // and 40, so 25 is used; scaled to 30, the 25-pixel pieces fit and size stays 30 for the call
    // below.
    if (std::none_of(pieceSizes.begin(), pieceSizes.end(),
                     [&](const CTextureSize& entry) { return entry.m_size <= size; }))
        size = 25;
    PictureHandle pieces = pictures.AcquireTexture(pieceSizes, size);
    ASSERT_NE(pieces, nullptr);
    // The board calls get their own copy, so size, which the drawing uses, remains that of the
    // pieces.
    int boardSize = size;
    // A board index of -1 means that no textured board is chosen, and the plain one is taken; it
    // must not be used as an index.
    PictureHandle board = pictures.m_board == -1
        ? pictures.AcquirePlainBoard(boardSize)
        : pictures.AcquireTexture(pictures.m_boards[static_cast<size_t>(pictures.m_board)].m_sizes, boardSize);
    const wxBitmap expected = CreateDiagramBitmap(game.GetCurrentPosition().m_board, size, nullptr, {}, pieces, board);
    // Both textures are held until the expected diagram has been drawn from them.
    pictures.ReleaseTexture(board);
    pictures.ReleaseTexture(pieces);

    const wxImage shown = image->Bitmap().ConvertToImage();
    const wxImage drawn = expected.ConvertToImage();
    // Equal sizes are required before the bytes are compared, because the length comes from one
    // image and is applied to both.
    ASSERT_EQ(shown.GetSize(), drawn.GetSize());
    EXPECT_EQ(
        std::memcmp(shown.GetData(), drawn.GetData(), static_cast<size_t>(3 * shown.GetWidth() * shown.GetHeight())),
        0);
    // Not the letter diagram: the pictures differ from it.
    const wxImage letters = DrawLetterDiagram(game.GetCurrentPosition(), size).ConvertToImage();
    EXPECT_NE(
        std::memcmp(shown.GetData(), letters.GetData(), static_cast<size_t>(3 * shown.GetWidth() * shown.GetHeight())),
        0);
}

} // namespace
