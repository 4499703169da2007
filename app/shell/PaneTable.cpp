#include "app/shell/PaneTable.h"

#include "app/shell/ChessFrame.h"
#include "app/shell/PlaceholderPane.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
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

namespace talvorn {

namespace {

constexpr int kEngineId = kEngineWndId;
constexpr int kNotationId = 112;

} // namespace

CPaneRow PlaceholderRow(Pane pane, wxWindowID id)
{
    return {pane, id, [pane](CChessFrame& frame, wxWindowID windowId) -> wxWindow* {
                return new CPlaceholderPane(&frame, windowId, PaneName(pane));
            }};
}

std::vector<CPaneRow> ProgramPaneRows()
{
    const CPaneRow book = {Pane::Book, kBookPaneId, [](CChessFrame& frame, wxWindowID id) -> wxWindow* {
                               return new CDBSBookWin(&frame, id, frame.ResourceChain());
                           }};
    return {
        {Pane::Board, kBoardWindowId,
         [](CChessFrame& frame, wxWindowID id) -> wxWindow* {
             // Made without squares: its pictures are loaded once the layout
             // gives it its size, not first for a size nobody sees.
             return new CBoardWnd(&frame, &frame.GetBmpManager(), id, wxDefaultPosition, wxSize(1, 1));
         }},
        {Pane::Clock, kClockWindowId,
         [](CChessFrame& frame, wxWindowID id) -> wxWindow* { return new CWinClock(&frame, id); }},
        {Pane::HeaderLine, wxID_ANY,
         [](CChessFrame& frame, wxWindowID id) -> wxWindow* {
             auto* header = new CGameHeaderStatic(&frame, id);
             header->m_onHeightChanged = [&frame] { frame.ApplyLayout(); };
             return header;
         }},
        {Pane::Engine, kEngineId,
         [](CChessFrame& frame, wxWindowID id) -> wxWindow* {
             return new CEngineWnd(&frame, id, frame.GetRegistry(), &frame.GetSettings());
         }},
        book,
        {Pane::Notation, kNotationId,
         [](CChessFrame& frame, wxWindowID id) -> wxWindow* { return new CNotationWindow(&frame, id); }},
        {Pane::Media, kMediaWindowId,
         [](CChessFrame& frame, wxWindowID id) -> wxWindow* {
             return new CMediaWnd(&frame, id, frame.GetComRuntime());
         }},
        {Pane::Panel, wxID_ANY,
         [](CChessFrame& frame, wxWindowID id) -> wxWindow* {
             return new CSmartInfoPanel(&frame, id, frame.GetRegistry());
         }},
        {Pane::StatusBar, WxIdFromCommand(kStatusBarId),
         [](CChessFrame& frame, wxWindowID id) -> wxWindow* { return new CECOStatusBar(&frame, id); }},
        {Pane::HeaderButton, static_cast<wxWindowID>(ID_HEADER_BUTTON),
         [](CChessFrame& frame, wxWindowID id) -> wxWindow* {
             return new wxButton(&frame, id, L"\u25A4", wxDefaultPosition, wxSize(ScaleX(18), ScaleY(18)),
                                 wxBU_EXACTFIT);
         }},
    };
}

} // namespace talvorn
