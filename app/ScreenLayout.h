#pragma once
// The main frame's numbered screen layouts as geometry: which panes a layout
// shows and where, the board fitted to whole squares, full screen, the
// header button, and the layout commands. Design lengths are at 96 dots per
// inch and scaled; the layout area's width and height (AW, AH) are not.

#include "platform/CommandTable.h"
#include "platform/Geometry.h"
#include "views/board/SquareFit.h"

#include <optional>
#include <vector>

namespace talvorn {

enum class Pane { Board, Clock, Notation, Engine, Media, Panel, HeaderLine, HeaderButton, Book, StatusBar };
inline constexpr int kPaneCount = 10;
const wchar_t* PaneName(Pane pane);

enum class ScreenShape { Portrait, Landscape, TallPortrait, Square };

// Square from the screen itself; the others from the layout area, since the
// frame can be resized.
ScreenShape ClassifyScreen(bool squareScreen, int areaWidth, int areaHeight);

// Layouts shown full screen on a square screen.
bool IsFullScreenSetLayout(int layout);

struct CLayoutInput {
    int m_layout = 6;
    ScreenShape m_shape = ScreenShape::Portrait;
    int m_areaWidth = 0;
    int m_areaHeight = 0;
    int m_dpiX = 96;
    int m_dpiY = 96;
    CRect m_screen;                // the whole screen (square full-screen board)
    int m_headerLineHeight = 0;    // layout 1
    std::vector<int> m_boardSizes; // square sizes of the board textures
    std::vector<int> m_pieceSizes; // square sizes of the piece sets
    // The narrowest the lesson layouts (3 and 12) let the panes beside the
    // board be: the notation with a move and its number unbroken, the media
    // window with its buttons. The board gives up what they lack. A
    // landscape area too narrow for them beside the board (or, playing, for
    // the notation) takes the upright form instead where that leaves the
    // board no smaller.
    int m_notationColumnWidth = 0;
    int m_mediaColumnWidth = 0;
};

struct CPanePlacement {
    Pane m_pane;
    CRect m_rect;
    friend bool operator==(const CPanePlacement&, const CPanePlacement&) = default;
};

struct CLayoutResult {
    bool m_placesWindows = false; // false for layouts 4, 9 and unknown numbers
    bool m_fullScreen = false;
    std::vector<CPanePlacement> m_placed; // in stacking order: earlier lies above
    // The pane that carries the header button, and its bitmap (326 or 327).
    std::optional<Pane> m_headerButtonHost;
    unsigned m_headerButtonBitmap = 326;
    // The media window's narrow flag where the layout sets it (layout 3:
    // square screens; layout 12 on portrait screens); else it stays.
    std::optional<bool> m_mediaNarrow;

    const CRect* Find(Pane pane) const;
};

// The board fitted inside its rectangle: 8 squares of the size
// FitSquareSize gives for the room, centred.
CRect FitBoard(const CRect& rect, const std::vector<int>& boardSizes, const std::vector<int>& pieceSizes);

CLayoutResult ComputeLayout(const CLayoutInput& input);

// The frame's first size: the size the user left it at (stored, when both
// sides are positive), else the design size, grown (keeping its shape) to
// about three quarters of the work area's height where that is larger;
// either one shrunk, keeping its shape, until it fits the work area. A
// design that would take less than three eighths of the area's width takes
// three quarters of the area's width and height instead, and one at least
// as large as the work area both ways takes the whole work area.
CSize FirstFrameSize(CSize design, CSize stored, const CRect& workArea);

// The layout after a command of the Windows menu (ID_BIG_BOARD ...
// ID_MEDIA_LAYOUT, ID_BOOK_WINDOW, ID_SWAP_WINDOW) or the header button
// (ID_HEADER_BUTTON). Nothing when the command leaves the layout alone.
std::optional<int> LayoutAfterCommand(unsigned command, int current, int previous, ScreenShape shape);
// "Swap Window" shows pressed in every layout but 1 and the full-screen set.
bool IsSwapWindowPressed(int layout);

// The layout the frame leaves a media layout for (3, 4 and 12), else the same.
int LayoutLeavingMedia(int layout);

} // namespace talvorn
