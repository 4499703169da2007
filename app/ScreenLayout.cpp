#include "app/ScreenLayout.h"

#include "platform/LayoutRules.h"
#include "platform/ScreenMetrics.h"

#include <algorithm>

namespace talvorn {

namespace {

// Builds rectangles whose numbers are either design values (scaled) or area
// edges (taken as they are).
struct Scaler {
    int dpiX;
    int dpiY;
    int X(int design) const { return ScaleRectToDpi(CRect{design, 0, 0, 0}, dpiX, dpiY).left; }
    int Y(int design) const { return ScaleRectToDpi(CRect{0, design, 0, 0}, dpiX, dpiY).top; }
};

// The narrow media window's design height: a row of buttons and the time,
// then the position and the volume slider.
constexpr int kBigBoardMediaHeight = 72;
// The media window's buttons and position slider, in two rows.
constexpr int kMediaRowsHeight = 60;
// The big board's strip for the clock and the information panel.
constexpr int kBigBoardStripHeight = 32;

bool IsPlaced(const CLayoutResult& result, Pane pane) { return result.Find(pane) != nullptr; }

void Place(CLayoutResult& result, const CLayoutInput& input, std::vector<CPanePlacement> placements)
{
    for (CPanePlacement& placement : placements)
        if (placement.m_pane == Pane::Board)
            placement.m_rect = FitBoard(placement.m_rect, input.m_boardSizes, input.m_pieceSizes);
    result.m_placed = std::move(placements);
}

// The board's side in the board-and-two layouts. The design's 160 holds on a
// device screen; a larger area (a desktop window) gives the board what the
// design's proportions allow: two thirds of the shorter side, half of the
// longer. A design that does not fit the area (or, upright, leaves less than a
// third of its width beside the board) takes that size as well.
int BoardAndTwoSide(const CLayoutInput& in, int designX, int designY)
{
    const int aw = in.m_areaWidth, ah = in.m_areaHeight;
    const bool landscape = in.m_shape == ScreenShape::Landscape;
    const int grown = landscape ? std::min(2 * ah / 3, aw / 2) : std::min(2 * aw / 3, ah / 2);
    // On a portrait screen the board beside the two panes leaves them the
    // design's third of the width at least (a 35-pixel notation column
    // breaks every word).
    const bool leavesColumn = landscape || designX <= 2 * aw / 3;
    const bool designFits = designX < aw && designY < ah && leavesColumn;
    if (designFits && grown <= std::max(designX, designY)) return -1;
    // A handheld's area under its menu and toolbar is too low for half of it:
    // upright, the board keeps the design's two thirds of the width as long as
    // the pane below keeps a third of the height.
    if (!designFits && !landscape) return std::max(std::min(2 * aw / 3, 2 * ah / 3), 0);
    return std::max(grown, 0);
}

// The board's side where the panes beside it need `column` pixels of the
// area's width: what they lack comes off the board, down to squares of 10
// pixels (the pieces drawn smaller than their smallest pictures).
int LeaveColumn(int side, int areaWidth, int column)
{
    const int room = areaWidth - column;
    if (column <= 0 || room >= side) return side;
    return std::max(room, std::min(side, 8 * 10));
}

// What the lesson's panes need beside the board: the notation, and on a
// landscape screen the media window below it.
int LessonColumn(const CLayoutInput& in)
{
    return in.m_shape == ScreenShape::Landscape ? std::max(in.m_notationColumnWidth, in.m_mediaColumnWidth)
                                                : in.m_notationColumnWidth;
}

// The board's width and height in the board-and-two layouts for a screen
// shape: the panes beside it (landscape) or one beside it and one under it.
CSize BoardAndTwoBoard(const CLayoutInput& in, ScreenShape shape, bool lesson)
{
    const Scaler s{in.m_dpiX, in.m_dpiY};
    CLayoutInput form = in;
    form.m_shape = shape;
    int bx = s.X(160), by = s.Y(160);
    if (const int side = BoardAndTwoSide(form, bx, by); side >= 0) bx = by = side;
    if (const int side = LeaveColumn(bx, in.m_areaWidth, lesson ? LessonColumn(form) : 0); side < bx) bx = by = side;
    return {bx, by};
}

void BoardAndTwo(CLayoutResult& result, const CLayoutInput& in, Pane first, Pane second, bool lesson = false)
{
    const Scaler s{in.m_dpiX, in.m_dpiY};
    const int aw = in.m_areaWidth, ah = in.m_areaHeight;
    bool landscape = in.m_shape == ScreenShape::Landscape;
    CSize board = BoardAndTwoBoard(in, in.m_shape, lesson);
    const CSize design = lesson ? BoardAndTwoBoard(in, in.m_shape, false) : board;
    // An area barely wider than high (a handheld's upright screen under its
    // menu and toolbar) leaves the panes beside the board a strip: moves
    // stacked a letter a line, or a lesson's board squeezed for the media
    // window's buttons. There the upright form takes over, the second pane
    // under the board keeping a third of the height, wherever its board is
    // no smaller: the notation beside the board keeps a third of the width
    // (in a lesson, a move's width).
    const int column = lesson ? LessonColumn(in) : in.m_notationColumnWidth;
    if (landscape && aw - design.cx < column) {
        const CSize upright = BoardAndTwoBoard(in, ScreenShape::Portrait, lesson);
        const int uprightSide = std::min({upright.cx, upright.cy, 2 * ah / 3});
        // A lesson's media window under the board keeps its buttons' row and
        // the position slider.
        const bool roomUnder = !lesson || ah - uprightSide >= s.Y(kMediaRowsHeight);
        if (roomUnder && uprightSide >= LeaveColumn(design.cx, aw, column)) {
            landscape = false;
            board = {std::min(upright.cx, uprightSide), std::min(upright.cy, uprightSide)};
        }
    }
    const int bx = board.cx, by = board.cy;
    if (landscape) {
        Place(result, in,
              {{Pane::Board, {0, 0, bx, by}},
               {Pane::Clock, {0, by, bx, ah}},
               {first, {bx, 0, aw, ah / 2}},
               {second, {bx, ah / 2, aw, 2 * (ah / 2)}}});
    } else {
        const int clock = std::min(s.Y(20), by);
        Place(result, in,
              {{Pane::Board, {0, 0, bx, by}},
               {Pane::Clock, {bx, 0, aw, clock}},
               {first, {bx, clock, aw, by}},
               {second, {0, by, aw, ah}}});
    }
}

std::vector<CPanePlacement> BigBoardLandscape(const CLayoutInput& in, Pane third, Pane fourth, int column = 0)
{
    const Scaler s{in.m_dpiX, in.m_dpiY};
    const int aw = in.m_areaWidth, ah = in.m_areaHeight;
    const int top = s.Y(20);
    const int h = (ah - top) / 2;
    const int side = LeaveColumn(ah, aw, column);
    return {{Pane::Board, {0, 0, side, ah}},
            {Pane::Clock, {side, 0, aw, top}},
            {third, {side, top, aw, top + h}},
            {fourth, {side, top + h, aw, top + 2 * h}}};
}

void BigBoard(CLayoutResult& result, const CLayoutInput& in)
{
    const int aw = in.m_areaWidth, ah = in.m_areaHeight;
    if (in.m_shape == ScreenShape::Landscape) {
        Place(result, in, BigBoardLandscape(in, Pane::Notation, Pane::Engine));
        return;
    }
    // The clock and the panel keep a strip for two lines of text (the side to
    // move and a problem's question) under a board as wide as the area.
    const Scaler s{in.m_dpiX, in.m_dpiY};
    const int side = std::max(std::min(aw, ah - s.Y(kBigBoardStripHeight)), ah / 2);
    const int w3 = 3 * aw / 8;
    Place(result, in,
          {{Pane::Board, {0, 0, aw, side}}, {Pane::Clock, {0, side, w3, ah}}, {Pane::Panel, {w3, side, aw, ah}}});
}

void BigBoardAndOne(CLayoutResult& result, const CLayoutInput& in, Pane pane)
{
    const Scaler s{in.m_dpiX, in.m_dpiY};
    const int aw = in.m_areaWidth, ah = in.m_areaHeight;
    switch (in.m_shape) {
    case ScreenShape::Landscape:
        Place(result, in,
              BigBoardLandscape(in, Pane::Notation, pane == Pane::Notation ? Pane::Engine : pane,
                                pane == Pane::Media ? LessonColumn(in) : 0));
        break;
    case ScreenShape::TallPortrait: {
        const int w3 = 3 * aw / 8;
        const int strip = aw + s.Y(28);
        Place(result, in,
              {{Pane::Board, {0, 0, aw, aw}},
               {Pane::Clock, {0, aw, w3, strip}},
               {Pane::Panel, {w3, aw, aw, strip}},
               {pane, {0, strip, aw, ah}}});
        break;
    }
    case ScreenShape::Square: Place(result, in, {{Pane::Board, in.m_screen}}); break;
    case ScreenShape::Portrait: BigBoard(result, in); break;
    }
}

void BigBoardMedia(CLayoutResult& result, const CLayoutInput& in)
{
    const Scaler s{in.m_dpiX, in.m_dpiY};
    // The media window below the board, as high as its buttons, time and two
    // sliders need (at most the lower half of the area); the board takes the
    // rest and stays whole: the lesson moves pieces on every rank.
    const int mediaTop = std::clamp(in.m_areaHeight - s.Y(kBigBoardMediaHeight), in.m_areaHeight / 2, in.m_areaWidth);
    // A landscape area barely wider than high gives the board more room
    // above the media window than beside the lesson's column.
    const bool upright = in.m_shape == ScreenShape::Portrait ||
        (in.m_shape == ScreenShape::Landscape &&
         std::min(in.m_areaWidth, mediaTop) > LeaveColumn(in.m_areaHeight, in.m_areaWidth, LessonColumn(in)));
    if (!upright) {
        BigBoardAndOne(result, in, Pane::Media);
        return;
    }
    result.m_mediaNarrow = true;
    Place(result, in,
          {{Pane::Board, {0, 0, in.m_areaWidth, mediaTop}},
           {Pane::Media, {0, mediaTop, in.m_areaWidth, in.m_areaHeight}}});
}

void BigNotation(CLayoutResult& result, const CLayoutInput& in)
{
    const Scaler s{in.m_dpiX, in.m_dpiY};
    const int w = in.m_areaWidth, h = in.m_areaHeight, hh = in.m_headerLineHeight;
    Place(result, in,
          {{Pane::HeaderLine, {0, 0, w, hh}},
           {Pane::Notation, {0, hh, w, h - s.Y(18)}},
           {Pane::StatusBar, {0, h - s.Y(18), w, h}}});
}

} // namespace

const wchar_t* PaneName(Pane pane)
{
    switch (pane) {
    case Pane::Board: return L"Board";
    case Pane::Clock: return L"Clock";
    case Pane::Notation: return L"Notation";
    case Pane::Engine: return L"Engine output";
    case Pane::Media: return L"Media";
    case Pane::Panel: return L"Information panel";
    case Pane::HeaderLine: return L"Header line";
    case Pane::HeaderButton: return L"Header button";
    case Pane::Book: return L"Book";
    case Pane::StatusBar: return L"Status bar";
    }
    return L"";
}

ScreenShape ClassifyScreen(bool squareScreen, int areaWidth, int areaHeight)
{
    if (squareScreen) return ScreenShape::Square;
    if (areaHeight < areaWidth) return ScreenShape::Landscape;
    if (IsTallPortrait(areaWidth, areaHeight)) return ScreenShape::TallPortrait;
    return ScreenShape::Portrait;
}

bool IsFullScreenSetLayout(int layout)
{
    return layout == 2 || layout == 10 || layout == 11 || layout == 12 || layout == 13;
}

const CRect* CLayoutResult::Find(Pane pane) const
{
    for (const CPanePlacement& placement : m_placed)
        if (placement.m_pane == pane) return &placement.m_rect;
    return nullptr;
}

CRect FitBoard(const CRect& rect, const std::vector<int>& boardSizes, const std::vector<int>& pieceSizes)
{
    const int side = 8 * FitSquareSize(std::min(rect.Width(), rect.Height()) / 8, boardSizes, pieceSizes);
    return {CenteredStart(0, side, rect.left, rect.right), CenteredStart(0, side, rect.top, rect.bottom),
            CenteredEnd(0, side, rect.left, rect.right), CenteredEnd(0, side, rect.top, rect.bottom)};
}

CLayoutResult ComputeLayout(const CLayoutInput& in)
{
    CLayoutResult result;
    result.m_fullScreen = in.m_shape == ScreenShape::Square && IsFullScreenSetLayout(in.m_layout);
    const bool square = in.m_shape == ScreenShape::Square;
    result.m_placesWindows = true;
    switch (in.m_layout) {
    case 1: BigNotation(result, in); break;
    case 2: BigBoard(result, in); break;
    case 3:
        result.m_mediaNarrow = square;
        BoardAndTwo(result, in, Pane::Notation, Pane::Media, true);
        break;
    case 5: BoardAndTwo(result, in, Pane::Engine, square ? Pane::Panel : Pane::Notation); break;
    case 6: BoardAndTwo(result, in, Pane::Notation, square ? Pane::Panel : Pane::Engine); break;
    case 7: BoardAndTwo(result, in, Pane::Book, square ? Pane::Panel : Pane::Notation); break;
    case 8: BoardAndTwo(result, in, Pane::Notation, Pane::Book); break;
    case 10: BigBoardAndOne(result, in, Pane::Notation); break;
    case 11: BigBoardAndOne(result, in, Pane::Engine); break;
    case 12: BigBoardMedia(result, in); break;
    case 13: BigBoardAndOne(result, in, Pane::Book); break;
    default: result.m_placesWindows = false; return result;
    }
    const bool bigBitmap = in.m_layout == 1 || result.m_fullScreen;
    for (Pane candidate : {Pane::HeaderLine, Pane::Notation, Pane::Panel, Pane::Board}) {
        if (candidate == Pane::Board && !result.m_fullScreen) continue;
        if (IsPlaced(result, candidate)) {
            result.m_headerButtonHost = candidate;
            result.m_headerButtonBitmap = bigBitmap ? 327 : 326;
            break;
        }
    }
    return result;
}

CSize FirstFrameSize(CSize design, CSize stored, const CRect& workArea)
{
    const int areaWidth = std::max(workArea.Width(), 1);
    const int areaHeight = std::max(workArea.Height(), 1);
    const bool hasStored = stored.cx > 0 && stored.cy > 0;
    // A handheld's screen (upright or turned) or any other the design is
    // larger than both ways: the window takes the whole work area, as a
    // handheld's program does, and the layouts take the screen's shape.
    if (!hasStored && design.cx >= areaWidth && design.cy >= areaHeight) return {areaWidth, areaHeight};
    CSize wanted = hasStored ? stored : design;
    if (wanted == design && design.cy > 0 && design.cy < areaHeight * 3 / 4) {
        // A desktop much larger than the handheld design.
        const double grow = static_cast<double>(areaHeight * 3 / 4) / design.cy;
        wanted = {static_cast<int>(design.cx * grow), areaHeight * 3 / 4};
    }
    // The larger of the two overshoots decides the shrinking factor.
    const double factor =
        std::min({1.0, static_cast<double>(areaWidth) / wanted.cx, static_cast<double>(areaHeight) / wanted.cy});
    if (wanted == design && wanted.cx * factor * 8 < areaWidth * 3) {
        // A wide, low screen (a laptop's) leaves the upright design a strip
        // of it: the first window takes the screen's shape instead (the
        // layouts have a form for it).
        return {areaWidth * 3 / 4, areaHeight * 3 / 4};
    }
    if (factor >= 1.0) return wanted;
    return {std::max(1, static_cast<int>(wanted.cx * factor)), std::max(1, static_cast<int>(wanted.cy * factor))};
}

namespace {

int BigBoardOf(int layout)
{
    switch (layout) {
    case 3: return 12;
    case 4:
    case 5:
    case 7: return 10;
    case 6: return 11;
    case 8: return 13;
    default: return layout;
    }
}

} // namespace

std::optional<int> LayoutAfterCommand(unsigned command, int current, int previous, ScreenShape shape)
{
    const bool fullScreenSet = IsFullScreenSetLayout(current);
    const bool bigInstead = fullScreenSet && shape != ScreenShape::Portrait;
    switch (command) {
    case ID_BIG_NOTATION: return 1;
    case ID_HEADER_BUTTON: return (current == 1 || fullScreenSet) ? previous : 1;
    case ID_BIG_BOARD:
        if (fullScreenSet) return std::nullopt;
        return BigBoardOf(current == 1 ? previous : current);
    case ID_SWAP_WINDOW:
        if (current == 1) return previous;
        if (fullScreenSet) {
            switch (current) {
            case 2:
            case 10: return 5;
            case 11: return 6;
            case 12: return 3;
            default: return 8;
            }
        }
        return BigBoardOf(current);
    case ID_ENGINE_NOTATION: return bigInstead ? 10 : 5;
    case ID_NOTATION_ENGINE: return bigInstead ? 11 : 6;
    case ID_MEDIA_LAYOUT: return bigInstead ? 12 : 3;
    case ID_BOOK_WINDOW:
        switch (current) {
        case 2:
        case 10:
        case 11:
        case 12:
        case 13: return 13;
        case 3:
        case 6: return 8;
        case 4:
        case 5: return 7;
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

bool IsSwapWindowPressed(int layout) { return layout != 1 && !IsFullScreenSetLayout(layout); }

int LayoutLeavingMedia(int layout)
{
    switch (layout) {
    case 12: return 11;
    case 3: return 6;
    case 4: return 5;
    default: return layout;
    }
}

} // namespace talvorn
