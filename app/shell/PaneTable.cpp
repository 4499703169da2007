/*
 * Builds the frame's panes from a table whose rows pair a window id and an attach order with a
 * maker function. Each maker creates its window as a child of the frame's window, which by the
 * toolkit's rule destroys it, and then wires it to the services it needs. The wiring holds bare
 * pointers and references to those services, so they must outlive the panes' use of them. Where
 * something must be undone or kept alive with the pane, the maker hands the pane a CSubscription
 * to hold.
 */
#include "app/shell/PaneTable.h"

#include "widgets/ui/MessageBox.h"
#include "app/FrameMessages.h"
#include "app/SoundManager.h"
#include "core/util/StringTable.h"
#include "databases/books/BookNotifier.h"
#include "dialogs/ui/BookFileDialog.h"
#include "dialogs/ui/PromDialog.h"
#include "platform/Resource.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "views/board/ui/BmpManager.h"
#include "views/ui/BoardDiagram.h"
#include "views/ui/BoardWnd.h"
#include "views/ui/DBSBookWin.h"
#include "views/ui/EcoStatusBar.h"
#include "views/ui/EngineWnd.h"
#include "views/ui/GameHeaderStatic.h"
#include "views/ui/MediaWnd.h"
#include "views/ui/NotationWindow.h"
#include "views/ui/SmartInfoPanel.h"
#include "views/ui/WinClock.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <memory>

namespace talvorn {

// The book list and the frame each define this message number; if they drifted apart, lookups
// would be posted under a number the frame does not expect.
static_assert(kBookLookupMessage == WM_FRAME_LOOKUP_POSITION, "the book list posts the frame's lookup message");

namespace {

constexpr int kEngineId = kEngineWndId;
constexpr int kNotationId = 112;

wxWindow* MakeBoard(IFrameServices& frame, wxWindowID id)
{
    // Made without squares: its pictures are loaded once the layout gives
    // it its size, not first for a size nobody sees.
    auto* board = new CBoardWnd(&frame.Window(), &frame.GetBmpManager(), id, wxDefaultPosition, wxSize(1, 1));
    board->SetMoveSink(&frame.MoveSink());
    board->SetIllegalMoveSink(&frame.GetSounds());
    board->SetMayMove(true, true);
    // The promotion piece is asked in the promotion dialog, centred over the
    // board; the asker lives as long as the board.
    auto asker = std::make_shared<CPromotionAsker>(board, &frame.GetBmpManager());
    // The board gets a bare pointer, which does not keep the asker alive.
    board->SetPromotionPrompt(asker.get());
    // The captured shared pointer is what owns the asker once this function returns. The prompt is
    // cleared while that capture still exists, so the board is not left pointing at a deleted
    // asker.
    board->Hold(CSubscription([board, asker] { board->SetPromotionPrompt(nullptr); }));
    return board;
}

wxWindow* MakeNotation(IFrameServices& frame, wxWindowID id)
{
    auto* notation = new CNotationWindow(&frame.Window(), id);
    notation->SetContextMenuTarget(&frame.CommandRoute());
    notation->SetSheetPrompt(&frame.SheetPrompt());
    CBmpManager& pictures = frame.GetBmpManager();
    // Captures the picture manager alone, by reference: diagrams are drawn on demand, long after
    // this maker has returned.
    notation->SetDiagramMaker([&pictures](const CPosition& position, int squareSize) {
        return DrawBoardDiagram(pictures, position, squareSize);
    });
    return notation;
}

wxWindow* MakeMedia(IFrameServices& frame, wxWindowID id)
{
    auto* media = new CMediaWnd(&frame.Window(), id, frame.GetComRuntime());
    media::CMediaModel& model = media->Model();
    IMediaStateListener* listener = &frame.MediaStates();
    model.AddStateListener(listener);
    // The lesson's write goes through the frame, which may ask the user first; false tells the
    // model that the game was kept.
    model.m_writeGame = [&frame](bool replaces, const std::function<void()>& write) {
        return frame.WriteLessonCommand(replaces, write);
    };
    // Undoes both links to the frame. The listener is captured as a pointer so that the same one
    // added above is removed, without asking the frame for it again.
    media->Hold(CSubscription([&model, listener] {
        model.RemoveStateListener(listener);
        model.m_writeGame = nullptr;
    }));
    return media;
}

wxWindow* MakeEngine(IFrameServices& frame, wxWindowID id)
{
    auto* engine = new CEngineWnd(&frame.Window(), id, frame.GetRegistry(), &frame.GetSettings());
    engine->SetContextMenuTarget(&frame.CommandRoute());
    engine->Pane().m_movePrompt = &frame.MoveSelection();
    return engine;
}

wxWindow* MakePanel(IFrameServices& frame, wxWindowID id)
{
    auto* panel = new CSmartInfoPanel(&frame.Window(), id, frame.GetRegistry());
    panel->SetContextMenuTarget(&frame.CommandRoute());
    return panel;
}

// The book pane's sources are the frame's; it asks the frame for the book
// file dialog, messages, the wait cursor and the current database, and posts
// its lookups to the frame.
wxWindow* MakeBook(IFrameServices& frame, wxWindowID id)
{
    auto* pane = new CDBSBookWin(&frame.Window(), id, frame.ResourceChain());
    CBookPaneModel& model = pane->Model();
    model.m_chooseBookFile = [&frame](std::wstring& path) {
        return ChooseOpeningBookFile(&frame.Window(), path, frame.GetSettings(), frame.ResourceChain());
    };
    // Captured by value in the callbacks below, since this local ends with the maker while they
    // live on in the model.
    const auto showMessage = [&frame](const std::wstring& message) {
        ShowMessageBox(wxString(message), wxString(ProgramTitle()), wxOK | wxICON_EXCLAMATION, &frame.Window());
    };
    model.m_showError = showMessage;
    // Posted: the source's answer is handled first, then the box is shown.
    model.m_showSourceFailure = [&frame, showMessage](const std::wstring& message) {
        frame.Window().CallAfter([showMessage, message] { showMessage(message); });
    };
    // The toolkit counts nested busy cursors, so each call with true needs one with false, or the
    // wait cursor stays.
    model.m_busy = [](bool busy) {
        if (busy)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    };
    // Asked anew at each call, because the current database can change while the pane lives.
    model.m_hasCurrentDatabase = [&frame] { return frame.GetCurrentDatabase() != nullptr; };
    model.List().SetLookupTarget(frame.GetMessageTarget());
    pane->SetContextMenuTarget(&frame.CommandRoute());
    pane->SetMoveSink(&frame.MoveSink());
    // Comes after the callbacks, the lookup target and the move sink are set, so whatever
    // attaching sets off finds them in place.
    pane->Attach(&frame.BookNotifier(), nullptr);
    return pane;
}

} // namespace

// The rows are not sorted by attach order; the third value decides it. By number the board (10)
// comes first, then the game controller (15), notation (20), media (30), clock (40), engine (45),
// panel (50) and header line (60), then the frame's listeners (65), book (70), status bar (80) and
// header button (90). The gaps leave room for a new pane without renumbering, but a number moved
// across 15 or 65 changes whether that pane hears of the game before or after the frame's own
// followers.
std::vector<CPaneRow> ProgramPaneRows()
{
    return {
        {Pane::Board, kBoardWindowId, 10, MakeBoard},
        {Pane::Clock, kClockWindowId, 40,
         [](IFrameServices& frame, wxWindowID id) -> wxWindow* { return new CWinClock(&frame.Window(), id); }},
        {Pane::HeaderLine, wxID_ANY, 60,
         [](IFrameServices& frame, wxWindowID id) -> wxWindow* {
             auto* header = new CGameHeaderStatic(&frame.Window(), id);
             // A header line of another height shifts its neighbours, so the whole layout is run
             // again.
             header->m_onHeightChanged = [&frame] { frame.ApplyLayout(); };
             return header;
         }},
        {Pane::Engine, kEngineId, 45, MakeEngine},
        {Pane::Book, kBookPaneId, 70, MakeBook},
        {Pane::Notation, kNotationId, 20, MakeNotation},
        {Pane::Media, kMediaWindowId, 30, MakeMedia},
        {Pane::Panel, wxID_ANY, 50, MakePanel},
        {Pane::StatusBar, WxIdFromCommand(kStatusBarId), 80,
         [](IFrameServices& frame, wxWindowID id) -> wxWindow* { return new CECOStatusBar(&frame.Window(), id); }},
        {Pane::HeaderButton, static_cast<wxWindowID>(ID_HEADER_BUTTON), 90,
         [](IFrameServices& frame, wxWindowID id) -> wxWindow* {
             return new wxButton(&frame.Window(), id, L"\u25A4", wxDefaultPosition, wxSize(ScaleX(18), ScaleY(18)),
                                 wxBU_EXACTFIT);
         }},
    };
}

} // namespace talvorn
