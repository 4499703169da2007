// The position setup and the promotion dialog on a real display: the editing
// board's drawing, the piece buttons, the setup dialog's templates by the
// screen's shape and its checks on OK, and the promotion choice.
#include "views/ui/PosEditor.h"
#include "dialogs/ui/PosEditorDialog.h"
#include "views/ui/PieceButton.h"
#include "dialogs/ui/PromDialog.h"
#include "views/ui/RelayoutDialog.h"

#include "core/util/StringTable.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "views/board/ui/BoardRender.h"
#include "widgets/ui/SpinEdit.h"

#include "ProgramScriptResources.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace position_setup_test {

using namespace talvorn;
using talvorn::testing::CScriptedDialogs;
using talvorn::testing::PixelAt;
using talvorn::testing::PumpPending;

namespace {

std::wstring TexturesPath()
{
    const std::string path = std::string(TALVORN_BINARY_DIR) + "/lib/libZNTextures.096.so";
    return std::wstring(path.begin(), path.end());
}

// Squares are numbered up each file in turn: a1 is 0, a2 is 1 and b1 is 8, so "d5" gives 3 * 8 + 4
// = 28 and "e1" gives 32.
int Square(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

// Colours are compared as text such as "#000000", so a failed check prints a readable value.
std::string Rgb(const wxColour& colour) { return colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString(); }

// The number of pixels in which two bitmaps of one size differ, and where.
struct CDifference {
    int count = 0;
    // The smallest rectangle around all differing pixels; it stays empty when count is 0.
    wxRect bounds;
};

// Walks the first bitmap's width and height and reads the second at the same coordinates, so both
// must have one size. Red, green and blue are compared, alpha is not.
CDifference Compare(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage left = a.ConvertToImage();
    const wxImage right = b.ConvertToImage();
    CDifference difference;
    for (int y = 0; y < left.GetHeight(); ++y) {
        for (int x = 0; x < left.GetWidth(); ++x) {
            if (left.GetRed(x, y) == right.GetRed(x, y) && left.GetGreen(x, y) == right.GetGreen(x, y) &&
                left.GetBlue(x, y) == right.GetBlue(x, y))
                continue;
            ++difference.count;
            difference.bounds.Union(wxRect(x, y, 1, 1));
            // The first difference starts the bounds at its own pixel, so the default rectangle at
            // the origin takes no part in them.
            if (difference.count == 1) difference.bounds = wxRect(x, y, 1, 1);
        }
    }
    return difference;
}

// The dialog's OK check (its data exchange in the saving direction).
bool PressOk(wxWindow& dialog) { return dialog.TransferDataFromWindow(); }

// Copying a wxBitmap shares its data by reference count. Taking the whole area as a sub-bitmap
// gives the snapshot its own pixels, which later drawing into the back buffer can't change.
wxBitmap Copy(const wxBitmap& bitmap)
{
    return bitmap.GetSubBitmap(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
}

// Gives each test a shown frame to put controls in, the piece pictures and the program's
// resources. Controls made as children of the frame are deleted with it, and they hold a plain
// pointer to the picture manager, so the frame has to go first: TearDown runs before the fixture's
// members are destroyed.
class PositionSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        // Taken before a test can pin another screen, so that TearDown can put the real one back
        // for the tests that follow.
        m_saved = GetScreenInfo();
        m_manager = std::make_unique<CBmpManager>(TexturesPath(), [](const std::wstring&) {});
        ASSERT_FALSE(m_manager->m_pieces.empty()) << "the textures library of the build has piece sets";
        m_chain.Add(&resources::ProgramScript());
        // The dialogs' messages and the board's promotion dialog read the program's chain.
        CResourceChain::Program().Add(&resources::ProgramScript());
        m_frame = new wxFrame(nullptr, wxID_ANY, L"setup", wxPoint(0, 0), wxSize(300, 300));
        // A wxFrame with a single child stretches it over the whole client area. This second child
        // keeps the control under test at the size it was created with.
        new wxWindow(m_frame, wxID_ANY, wxPoint(280, 280), wxSize(10, 10));
        m_frame->Show();
    }
    void TearDown() override
    {
        // googletest calls TearDown even after SetUp returned early, so the frame can still be
        // null and the saved screen unset. Destroy on a top-level window defers the deletion,
        // hence the pumping after it.
        if (m_frame != nullptr) m_frame->Destroy();
        PumpPending();
        if (m_saved) SetScreenInfoForTests(*m_saved);
        CResourceChain::Program().Remove(&resources::ProgramScript());
    }
    // Replaces the screen record that the program consults, not the display itself. The work area
    // is the whole screen, and the setting lasts until the next call or TearDown.
    static void PinScreen(int width, int height)
    {
        CScreenInfo info;
        info.m_width = width;
        info.m_height = height;
        info.m_workArea = CRect{0, 0, width, height};
        SetScreenInfoForTests(info);
    }

    // Empty until SetUp has read the screen, which tells TearDown whether there is anything to
    // restore.
    std::optional<CScreenInfo> m_saved;
    std::unique_ptr<CBmpManager> m_manager;
    CResourceChain m_chain;
    // Owned by the toolkit, so it is ended with Destroy and not with delete.
    wxFrame* m_frame = nullptr;
};

TEST_F(PositionSetupTest, ATapRedrawsOnlyItsSquareAndEqualsAWholeRedraw)
{
    PositionSetup setup = CPosition(L"r3k2r/ppp2ppp/2n5/3qp3/3P4/2N2N2/PPP2PPP/R2QK2R w KQkq - 0 9").GetSetup();
    auto* editor = new CPosEditor(m_frame, kPosEditorBoard, wxPoint(0, 0), wxSize(240, 240));
    // The editor works directly on the record's array, so setup must outlive its use here. The
    // callback below confirms that it is handed that same array and not a copy.
    editor->m_manager = m_manager.get();
    editor->m_board = setup.board;
    int calls = 0;
    editor->m_onChange = [&](uint8_t* board) {
        EXPECT_EQ(board, setup.board);
        ++calls;
    };
    // A whole redraw reports a change too, so the count is 1 before any tap.
    editor->UpdatePosition();
    EXPECT_EQ(calls, 1);
    const int size = editor->GetSquareSize();
    ASSERT_GT(size, 0);
    const wxBitmap before = Copy(editor->BackBuffer());

    // The position already has Black's queen on d5, so this tap takes the piece off instead of
    // putting it there.
    editor->m_selectedPiece = kQueen | kBlack;
    const int d5 = Square("d5");
    editor->Tap(3 * size + size / 2, 3 * size + size / 2); // d5 from the top left: file 3, rank 4
    EXPECT_EQ(setup.board[d5], 0) << "the square held the selected piece";
    EXPECT_EQ(calls, 2);
    const CDifference tapped = Compare(before, editor->BackBuffer());
    EXPECT_GT(tapped.count, 0);
    // The bounds cover every changed pixel, so one stray pixel in a neighbouring square would push
    // them outside d5's rectangle and fail the check.
    EXPECT_TRUE(wxRect(3 * size, 3 * size, size, size).Contains(tapped.bounds)) << "only d5 changed";

    editor->m_selectedPiece = kKnight;
    // One pixel inside the square's top left corner: column 4, row 7 from the top, thus rank index
    // 0. The editor lets the king be replaced; legality is checked when the dialog is accepted.
    editor->Tap(4 * size + 1, 7 * size + 1); // e1: the king becomes a knight
    EXPECT_EQ(setup.board[Square("e1")], kKnight);
    const wxBitmap afterTaps = Copy(editor->BackBuffer());
    // Repaints all squares over the result of two single-square redraws. Any leftover or missing
    // pixel from those would show up as a difference.
    editor->UpdatePosition();
    EXPECT_EQ(Compare(afterTaps, editor->BackBuffer()).count, 0) << "square redraws equal the whole drawing";
    editor->Tap(8 * size + 3, 2); // right of the board: nothing
    // The calls so far: first whole redraw 1, d5 2, e1 3, second whole redraw 4. The tap beyond
    // the eighth column adds none.
    EXPECT_EQ(calls, 4);
}

// The keys reach every square: the arrows move the marked square (from the
// last tapped one, stopping at the board's edge), Space does what a tap does
// and Delete empties the square.
TEST_F(PositionSetupTest, ArrowsMoveTheMarkedSquareAndSpaceOrDeletePutAndTakeThePiece)
{
    PositionSetup setup = CPosition(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1").GetSetup();
    auto* editor = new CPosEditor(m_frame, kPosEditorBoard, wxPoint(0, 0), wxSize(240, 240));
    editor->m_manager = m_manager.get();
    editor->m_board = setup.board;
    editor->UpdatePosition();
    const int size = editor->GetSquareSize();
    ASSERT_GT(size, 0);
    // Hands the key straight to the editor's handler, so the test doesn't depend on which window
    // has the focus.
    const auto press = [&](int key) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    };
    editor->Tap(4 * size + 1, 7 * size + 1); // e1 with nothing chosen: the king goes
    EXPECT_EQ(setup.board[Square("e1")], 0);
    EXPECT_EQ(editor->GetMarkedSquare(), Square("e1"));
    editor->m_selectedPiece = kRook;
    struct Step {
        int key;
        const char* marked;
    };
    // In square numbers, Up adds 1 and Left takes 8: e1 is 32, then 33, 25, 17 and 16 for c1. The
    // second Down must stay at 16, since a plain step to 15 would land on b8. Right then gives 24,
    // d1.
    const Step steps[] = {{WXK_UP, "e2"},   {WXK_LEFT, "d2"}, {WXK_LEFT, "c2"},
                          {WXK_DOWN, "c1"}, {WXK_DOWN, "c1"}, {WXK_RIGHT, "d1"}};
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_EQ(editor->GetMarkedSquare(), Square(step.marked)) << step.marked;
    }
    press(WXK_SPACE);
    EXPECT_EQ(setup.board[Square("d1")], kRook);
    press(WXK_SPACE);
    EXPECT_EQ(setup.board[Square("d1")], 0) << "Space on the chosen piece takes it off, as a tap does";
    press(WXK_UP);
    press(WXK_SPACE);
    EXPECT_EQ(setup.board[Square("d2")], kRook);
    // With the queen chosen, Space would act on the queen. Delete has to empty the square although
    // the rook there is not the chosen piece.
    editor->m_selectedPiece = kQueen;
    press(WXK_DELETE);
    EXPECT_EQ(setup.board[Square("d2")], 0);
}

TEST_F(PositionSetupTest, PieceButtonsShowTheirCellKeyedWithTheCheckFrame)
{
    auto* white = new CPieceButton(m_frame, 1042, m_manager.get(), wxPoint(0, 0), wxSize(40, 40));
    auto* black = new CPieceButton(m_frame, 1043, m_manager.get(), wxPoint(50, 0), wxSize(40, 40));
    white->SetPiece(kKnight);
    black->SetPiece(kKnight | kBlack);
    // The button asks for 40 pixels but takes the size of the picture set it gets, so everything
    // below is measured in this cell size.
    const int cell = black->GetCellSize();
    ASSERT_GT(cell, 0);
    EXPECT_LE(cell, 40) << "the set may come back smaller, never larger";
    EXPECT_EQ(black->GetClientSize(), wxSize(cell, cell));
    // The sheet has one column per piece and White's row above Black's. With a cell of 40, Black's
    // knight starts at 80, 40.
    EXPECT_EQ(black->GetImageRect().left, cell * 2) << "knight column";
    EXPECT_EQ(black->GetImageRect().top, cell) << "black row";

    const auto render = [&](CPieceButton& button) {
        wxBitmap bitmap(cell, cell, 24);
        wxMemoryDC dc(bitmap);
        button.Render(dc, button.GetClientSize());
        // A bitmap must be released from its memory DC before it is used elsewhere, here by
        // Compare and PixelAt.
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    };
    // What the button must show: its background, then the piece's cell drawn
    // as the board draws pieces (magenta left out).
    int sizeUsed = cell;
    PictureHandle pieces =
        m_manager->AcquireTexture(m_manager->m_pieces[static_cast<size_t>(m_manager->m_pieceSet)].m_sizes, sizeUsed);
    ASSERT_NE(pieces, nullptr);
    wxBitmap expected(cell, cell, 24);
    {
        // The braces end this DC before the comparison, which releases the expected bitmap for
        // reading.
        wxMemoryDC dc(expected);
        dc.SetBackground(wxBrush(m_frame->GetBackgroundColour()));
        dc.Clear();
        DrawPiece(dc, kKnight | kBlack, cell, 0, 0, pieces, wxRect(0, 0, cell, cell));
    }
    const wxBitmap shown = render(*black);
    EXPECT_EQ(Compare(shown, expected).count, 0);
    // Asks for more than one row's worth of differing pixels, so a few stray ones don't pass for
    // another piece's picture.
    EXPECT_GT(Compare(shown, render(*white)).count, cell) << "Black's knight is not White's";
    if (pieces->IsKeyed()) {
        // Where the sheet's cell is magenta the button shows its background.
        const wxImage sheet = pieces->Bitmap().ConvertToImage();
        int keyed = 0;
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                // The same cell as GetImageRect reports: column 2, row 1 of the sheet, with x and
                // y counted inside it.
                const int sx = 2 * cell + x;
                const int sy = cell + y;
                if (sheet.GetRed(sx, sy) != 255 || sheet.GetGreen(sx, sy) != 0 || sheet.GetBlue(sx, sy) != 255)
                    continue;
                ++keyed;
                // An ASSERT, so the first wrong pixel ends the test instead of reporting up to
                // cell * cell failures.
                ASSERT_EQ(Rgb(PixelAt(shown, x, y)), Rgb(m_frame->GetBackgroundColour())) << x << "," << y;
            }
        }
        // Without a single magenta pixel in the cell the loop would have checked nothing.
        EXPECT_GT(keyed, 0);
    }
    // Gives back the picture acquired above, after the last use of its sheet.
    m_manager->ReleaseTexture(pieces);

    black->SetDrawChecked(true);
    black->SetCheck(1);
    const wxBitmap checked = render(*black);
    EXPECT_EQ(Rgb(PixelAt(checked, 0, cell / 2)), "#000000");
    EXPECT_EQ(Rgb(PixelAt(checked, cell / 2, 0)), "#000000");
    // The changed area is as wide as the cell only if pixels in both the leftmost and the
    // rightmost column changed, so the frame lies on the button's very edge.
    EXPECT_EQ(Compare(checked, shown).bounds.GetWidth(), cell) << "only the frame is added";
}

TEST_F(PositionSetupTest, TurningTheScreenRePlacesTheControlsAndKeepsThePosition)
{
    // Pinned before the dialog is built, because the screen's shape decides which template it is
    // built from.
    PinScreen(480, 640);
    auto* dialog = new CPosEditorDialog(
        m_frame, *m_manager, CPosition(L"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/P4PPP/R2QKB1R w KQ - 0 9").GetSetup(),
        nullptr, m_chain);
    ASSERT_TRUE(dialog->Show());
    PumpPending();
    EXPECT_EQ(dialog->GetTemplateId(), kPosEditorPortrait);
    // Works out where a control belongs from the template itself: its rectangle in dialog units
    // turned into pixels, then moved down by the toolbar's height if there is one. The id must
    // exist in that template, since the item is used unchecked.
    const auto placeOf = [&](uint32_t templateId, int id) {
        const auto shaped = LoadDialogTemplate(m_chain, templateId);
        const CDialogItemTemplate* item = shaped->FindItem(static_cast<uint16_t>(id));
        const int top = dialog->GetToolBar() != nullptr ? dialog->GetToolBar()->GetSize().y : 0;
        return DialogUnitsToPixels(*dialog, item->m_rect).GetPosition() + wxPoint(0, top);
    };
    // Allows 4 pixels of difference on each axis between the template's place and the real one.
    const auto near = [](wxPoint a, wxPoint b) { return std::abs(a.x - b.x) <= 4 && std::abs(a.y - b.y) <= 4; };
    EXPECT_TRUE(near(dialog->FindWindow(kWhiteToMoveBox)->GetPosition(), placeOf(kPosEditorPortrait, kWhiteToMoveBox)));

    // An edit, then the screen turns.
    CPosEditor* editor = dialog->GetEditor();
    ASSERT_NE(editor, nullptr);
    wxCommandEvent pick(wxEVT_BUTTON, kFirstPieceButton + 10); // White's pawn
    // Sent to the button and not to the dialog: command events travel up to the parent, which is
    // the way a real click takes.
    dialog->GetPieceButton(kFirstPieceButton + 10)->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(editor->m_selectedPiece, kPawn);
    EXPECT_TRUE(dialog->GetPieceButton(kFirstPieceButton + 10)->IsChecked());
    const int size = editor->GetSquareSize();
    editor->Tap(1 * size + 1, 3 * size + 1); // b5
    // A copy of the working position, kept to compare with after the controls have moved.
    const PositionSetup edited = dialog->Model().Setup();
    EXPECT_EQ(edited.board[Square("b5")], kPawn);

    PinScreen(640, 480);
    // Pinning changes the record alone and no window hears of it. The size event stands in for the
    // one a turned display brings, and makes the dialog look at the screen's shape again.
    wxSizeEvent turned(dialog->GetSize(), dialog->GetId());
    dialog->GetEventHandler()->ProcessEvent(turned);
    PumpPending();
    EXPECT_EQ(dialog->GetTemplateId(), kPosEditorLandscape);
    for (int id : {int(kWhiteToMoveBox), int(kFirstCastlingBox), kFirstPieceButton + 1, int(kMoveNumberEdit)})
        EXPECT_TRUE(near(dialog->FindWindow(id)->GetPosition(), placeOf(kPosEditorLandscape, id))) << id;
    EXPECT_TRUE(near(editor->GetPosition(), placeOf(kPosEditorLandscape, kPosEditorBoard)));
    // The board is 64 squares of one byte each, so this compares the whole of it, the new pawn on
    // b5 included.
    EXPECT_EQ(std::memcmp(dialog->Model().Setup().board, edited.board, 64), 0) << "the position stays";
    const wxSize board = editor->GetClientSize();
    // The editor's client area is exactly eight squares each way, so no spare band is left beside
    // or below the board.
    EXPECT_EQ(board.x, 8 * editor->GetSquareSize());
    EXPECT_EQ(board.y, board.x);

    // Another dialog's template names controls this one lacks.
    const int top = dialog->GetToolBar() != nullptr ? dialog->GetToolBar()->GetSize().y : 0;
    EXPECT_FALSE(RelayoutDialog(m_chain, *dialog, kPromotionDialogTemplate, top));
    EXPECT_FALSE(RelayoutDialog(m_chain, *dialog, 9999, top)) << "no such template";
    // After two refusals the dialog's own template must still be accepted.
    EXPECT_TRUE(RelayoutDialog(m_chain, *dialog, kPosEditorLandscape, top));

    PinScreen(640, 640);
    // Equal sides count as neither portrait nor landscape and have a template of their own.
    EXPECT_EQ(CPosEditorDialog::TemplateForScreen(), kPosEditorSquare);
    dialog->Destroy();
}

// On the small screens at 96 dpi the board gives up its rows so that the
// rows under it and the OK beside it keep their size inside the dialog.
TEST_F(PositionSetupTest, OnSmallScreensEveryControlKeepsItsSizeInsideTheDialog)
{
    // One small size in both orientations, so the portrait and the landscape arrangement are each
    // tried at their tightest.
    for (const wxSize screen : {wxSize(240, 320), wxSize(320, 240)}) {
        PinScreen(screen.x, screen.y);
        auto* dialog = new CPosEditorDialog(m_frame, *m_manager, CPosition().GetSetup(), nullptr, m_chain);
        ASSERT_TRUE(dialog->Show());
        PumpPending();
        const wxSize client = dialog->GetClientSize();
        for (const wxWindow* child : dialog->GetChildren()) {
            // The toolbar lies along the top edge (here without its pictures).
            if (!child->IsShown() || child->IsTopLevel() || child == dialog->GetToolBar()) continue;
            const wxRect rect = child->GetRect();
            const std::string where = std::to_string(screen.x) + "x" + std::to_string(screen.y) + " control " +
                std::to_string(child->GetId());
            EXPECT_GT(rect.width, 0) << where;
            EXPECT_GT(rect.height, 0) << where;
            EXPECT_LE(rect.GetBottom(), client.y) << where;
            EXPECT_LE(rect.GetRight(), client.x) << where;
        }
        // However much the board gives up, its squares keep at least 12 pixels, which makes a
        // board of 96.
        EXPECT_GE(dialog->GetEditor()->GetSquareSize(), 12);
        dialog->Destroy();
        PumpPending();
    }
}

TEST_F(PositionSetupTest, OkRefusesAnIllegalPositionAndMoveNumbersOutsideTheRange)
{
    PinScreen(480, 640);
    // White's pawn on d5 stands beside Black's on e5 with e6 as the en passant square, so the
    // dialog has a file to offer. The dialog lives on the stack here, unlike the ones above.
    CPosEditorDialog dialog(m_frame, *m_manager, CPosition(L"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 30").GetSetup(), nullptr,
                            m_chain);
    ASSERT_TRUE(dialog.Show());
    auto* combo = dynamic_cast<wxComboBox*>(dialog.FindWindow(kEnPassantCombo));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetValue(), "e");
    auto* number = dynamic_cast<CSpinEdit*>(dialog.FindWindow(kMoveNumberEdit));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetValue(), "30");
    // The castling boxes without kings and rooks in place stay off and disabled.
    EXPECT_FALSE(dialog.FindWindow(kFirstCastlingBox)->IsEnabled());

    CScriptedDialogs messages;
    // The values just outside each end of 1 to 300, and a field with no number in it.
    for (const char* typed : {"0", "301", ""}) {
        // The answer is queued before OK is pressed, because the refusal shows a modal message
        // that would otherwise wait for a user.
        messages.Expect(std::string("the move number range for \"") + typed + "\"", wxID_OK);
        number->ChangeValue(typed);
        EXPECT_FALSE(PressOk(dialog)) << typed;
    }
    EXPECT_EQ(messages.Shown().back().m_message, L"Enter a move number from 1 to 300.");
    number->ChangeValue("31");
    ASSERT_TRUE(PressOk(dialog));
    EXPECT_EQ(dialog.Setup().moveNumber, 31);
    // Files count from 0, so 4 is the e file.
    EXPECT_EQ(dialog.Setup().enPassantFile, 4);

    dialog.ExecuteCommand(ID_EMPTY_BOARD);
    // Emptying the board also sets the move number to 1. That is in range, so the refusal below
    // comes from the position and not from the number.
    EXPECT_EQ(number->GetValue(), "1");
    messages.Expect("the illegal position", wxID_OK);
    EXPECT_FALSE(PressOk(dialog));
    EXPECT_EQ(messages.Shown().back().m_message,
              wxString(LoadResourceString(kStringIllegalPosition)) + ": White has no king.");
    EXPECT_EQ(dialog.Setup().moveNumber, 31) << "the caller's record only changes on a good OK";
    // These two commands lead back to a legal position with Black to move: the box for White is
    // unticked, and OK then stores side 1.
    dialog.ExecuteCommand(ID_RESET);
    dialog.ExecuteCommand(ID_SWAP_COLOURS);
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(dialog.FindWindow(kWhiteToMoveBox))->GetValue());
    EXPECT_TRUE(PressOk(dialog));
    EXPECT_EQ(dialog.Setup().sideToMove, 1);
    // Destroy would delete the dialog, which belongs to the stack; hiding it leaves the deletion
    // to the end of the scope.
    dialog.Hide();
}

TEST_F(PositionSetupTest, PromotionDialogShowsTheColoursPiecesAndGivesTheTappedOne)
{
    {
        // The last argument is the colour, 1 for Black, so each button must carry the black piece.
        // The braces end this dialog before the asker shows its own.
        CPromDialog dialog(m_manager.get(), m_frame, 1);
        // In the order of kPromotionButtons, since the loop pairs the two by index.
        const int expected[] = {kQueen | kBlack, kRook | kBlack, kBishop | kBlack, kKnight | kBlack};
        for (size_t i = 0; i < kPromotionButtons.size(); ++i) {
            ASSERT_NE(dialog.GetButton(kPromotionButtons[i].id), nullptr);
            EXPECT_EQ(dialog.GetButton(kPromotionButtons[i].id)->GetPiece(), expected[i]);
        }
    }
    CPromotionAsker asker(m_frame, m_manager.get());
    CScriptedDialogs dialogs;
    dialogs.Expect("the promotion dialog, N tapped", [](wxDialog& dialog) {
        wxCommandEvent tap(wxEVT_BUTTON, 1032);
        dialog.FindWindow(1032)->GetEventHandler()->ProcessEvent(tap);
        // Passes on the code that the button's own handling left in the dialog, so the test covers
        // the tap and not a result made up here.
        return dialog.GetReturnCode();
    });
    dialogs.Expect("the promotion dialog, closed", wxID_CANCEL);
    EXPECT_EQ(asker.AskPromotionPiece(1), std::optional<int>(11));
    // Closing the dialog gives no piece at all, which the caller can tell apart from any choice.
    EXPECT_EQ(asker.AskPromotionPiece(0), std::nullopt);
}

} // namespace

} // namespace position_setup_test
