/*
 * Paints a position in layers: board picture, square marks, pieces, then arrows, so that later
 * layers cover earlier ones. Marks, arrows and the plain board each have a smooth way through a
 * wxGraphicsContext and a solid way through the plain DC, chosen by IsDrawingLibraryAvailable at
 * the time of drawing. Square positions come from the geometry functions, which take `flipped`
 * into account, while the board picture is turned by using its turned copy or a reversed stretch.
 */
#include "views/board/ui/BoardRender.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/DcDraw.h"
#include "platform/ui/GraphicsSupport.h"
#include "views/board/BoardGeometry.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <array>
#include <memory>

namespace talvorn {
namespace {

// Out of 255, so marks and arrows cover about 69 % of what lies below.
inline constexpr unsigned char kMarkAlpha = 0xB0;

wxColour WithAlpha(COLORREF colour, unsigned char alpha)
{
    return wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha);
}

// May return null when no context can be made for this DC, so callers have to test the result.
std::unique_ptr<wxGraphicsContext> SmoothContext(wxDC& dc)
{
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (gc) gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    return gc;
}

// The direct copy needs an exact fit: for squares of 40 the picture must measure 320 by 320, and a
// flipped board also needs the turned copy.
void DrawBoardPicture(wxDC& dc, bool flipped, int size, const CBoardPicture& picture)
{
    const int extent = 8 * size;
    const wxBitmap& turned = picture.Turned();
    if (picture.Width() == extent && picture.Height() == extent && (!flipped || turned.IsOk())) {
        dc.DrawBitmap(flipped ? turned : picture.Bitmap(), 0, 0, false);
        return;
    }
    // Another size, or no turned copy: stretched, with negative extents
    // turning it.
    const wxImage image = picture.Bitmap().ConvertToImage();
    const wxRect whole(0, 0, image.GetWidth(), image.GetHeight());
    if (flipped)
        StretchCopy(dc, extent, extent, -extent, -extent, image, whole);
    else
        StretchCopy(dc, 0, 0, extent, extent, image, whole);
}

// Only the brush is changed and put back; the outline uses whichever pen the DC already has.
void DrawArrowPlain(wxDC& dc, int from, int to, bool flipped, int size, COLORREF colour)
{
    std::array<CPoint, 7> corners;
    GetArrowPolygon(from, to, flipped, size, corners);
    wxPoint points[7];
    for (size_t i = 0; i < corners.size(); ++i)
        points[i] = wxPoint(corners[i].x, corners[i].y);
    const wxBrush old = dc.GetBrush();
    dc.SetBrush(wxBrush(ToWxColour(colour)));
    dc.DrawPolygon(7, points);
    dc.SetBrush(old);
}

} // namespace

// Each layer can be left out by passing null. Without a board picture the background stays as the
// caller left it, and without a piece picture DrawPiece returns before drawing.
void DrawBoard(wxDC& dc, const uint8_t* pieces, bool flipped, int size, const COLORREF* squareColours,
               const CBoardArrows& arrows, const CBoardPicture* piecePicture, const CBoardPicture* boardPicture)
{
    if (boardPicture && boardPicture->IsOk()) DrawBoardPicture(dc, flipped, size, *boardPicture);
    if (squareColours) DrawSquareColours(dc, flipped, size, squareColours);
    for (int square = 0; square < 64; ++square) {
        if (!pieces || !pieces[square]) continue;
        const CPoint corner = SquareCorner(square, flipped, size);
        DrawPiece(dc, pieces[square], size, corner.x, corner.y, piecePicture, wxRect(0, 0, size, size));
    }
    if (!arrows.m_moves || !arrows.m_colours) return;
    for (int i = 0; i < arrows.m_count; ++i) {
        // Moves lie three bytes apart, so arrow 2 reads bytes 6 and 7. The mask keeps squares
        // within 0 to 63, whatever the higher bits hold.
        const int from = arrows.m_moves[3 * i] & 63;
        const int to = arrows.m_moves[3 * i + 1] & 63;
        if (IsDrawingLibraryAvailable())
            DrawArrowSmooth(dc, from, to, flipped, size, arrows.m_colours[i]);
        else
            DrawArrowPlain(dc, from, to, flipped, size, arrows.m_colours[i]);
    }
}

// Code 9 has low bits 1 and the black bit, giving column 0 and cell 6, the first cell of the lower
// row. Codes with low bits 0 or 7 name no piece and are skipped. The cell is drawn at its own size
// and `size` scales nothing, so the sheet must already suit the squares.
void DrawPiece(wxDC& dc, int piece, int size, int x, int y, const CBoardPicture* piecePicture, const wxRect& source)
{
    (void)size;
    const int column = (piece & 7) - 1;
    if (piece == 0 || column < 0 || column > 5 || !piecePicture || !piecePicture->IsOk()) return;
    const int cell = column + ((piece & 8) ? 6 : 0);
    // Blending needs an unkeyed sheet, system support and an alpha cell; in other cases the masked
    // cell is used.
    const bool blend = !piecePicture->IsKeyed() && IsAlphaBlendingAvailable() && piecePicture->AlphaCell(cell).IsOk();
    const wxBitmap& bitmap = blend ? piecePicture->AlphaCell(cell) : piecePicture->KeyedCell(cell);
    if (!bitmap.IsOk() || source.IsEmpty()) return;
    wxDCClipper clip(dc, wxRect(x + source.x, y + source.y, source.width, source.height));
    dc.DrawBitmap(bitmap, x, y, true);
}

// A colour of 0 means unmarked, so pure black cannot be used as a mark. The smooth way uses one
// translucent colour for both kinds of square and lets the board show through.
void DrawSquareColours(wxDC& dc, bool flipped, int size, const COLORREF* squareColours)
{
    if (!squareColours) return;
    if (IsDrawingLibraryAvailable()) {
        if (auto gc = SmoothContext(dc)) {
            gc->SetPen(*wxTRANSPARENT_PEN);
            for (int square = 0; square < 64; ++square) {
                if (!squareColours[square]) continue;
                const CPoint corner = SquareCorner(square, flipped, size);
                gc->SetBrush(wxBrush(WithAlpha(squareColours[square], kMarkAlpha)));
                gc->DrawRectangle(corner.x, corner.y, size, size);
            }
            gc->Flush();
            return;
        }
    }
    // Also reached when the library is available but no context could be made. Solid marks hide
    // the board, so dark squares get a colour of their own to stay distinct.
    const wxBrush oldBrush = dc.GetBrush();
    const wxPen oldPen = dc.GetPen();
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int square = 0; square < 64; ++square) {
        const COLORREF colour = squareColours[square];
        if (!colour) continue;
        const CPoint corner = SquareCorner(square, flipped, size);
        dc.SetBrush(wxBrush(ToWxColour(IsLightSquare(square) ? colour : DarkSquareMarkColour(colour))));
        dc.DrawRectangle(corner.x, corner.y, size, size);
    }
    dc.SetBrush(oldBrush);
    dc.SetPen(oldPen);
}

// There is no flipped form: turning by 180 degrees maps row and column to 7 minus each, which
// keeps the parity of their sum and so the colour of each square.
void DrawPlainBoard(wxDC& dc, int size, COLORREF dark, COLORREF light)
{
    std::unique_ptr<wxGraphicsContext> gc;
    if (IsDrawingLibraryAvailable()) gc = SmoothContext(dc);
    const wxBrush oldBrush = dc.GetBrush();
    const wxPen oldPen = dc.GetPen();
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (gc) gc->SetPen(*wxTRANSPARENT_PEN);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const COLORREF colour = (row + column) % 2 == 0 ? light : dark;
            const int x = column * size;
            const int y = row * size;
            if (!gc) {
                dc.SetBrush(wxBrush(ToWxColour(colour)));
                dc.DrawRectangle(x, y, size, size);
                continue;
            }
            // Multiplying before dividing keeps the integer result close: a channel of 255 becomes
            // 229.
            const COLORREF bottom =
                MakeRGB(GetRValue(colour) * 9 / 10, GetGValue(colour) * 9 / 10, GetBValue(colour) * 9 / 10);
            gc->SetBrush(gc->CreateLinearGradientBrush(x, y, x, y + size, ToWxColour(colour), ToWxColour(bottom)));
            gc->DrawRectangle(x, y, size, size);
        }
    }
    if (gc) gc->Flush();
    dc.SetBrush(oldBrush);
    dc.SetPen(oldPen);
}

void DrawArrowSmooth(wxDC& dc, int from, int to, bool flipped, int size, COLORREF colour)
{
    auto gc = SmoothContext(dc);
    if (!gc) return;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    std::array<CPointF, 7> corners;
    GetArrowPolygonSmooth(from, to, flipped, size, corners);
    wxGraphicsPath path = gc->CreatePath();
    path.MoveToPoint(corners[0].x, corners[0].y);
    for (size_t i = 1; i < corners.size(); ++i)
        path.AddLineToPoint(corners[i].x, corners[i].y);
    path.CloseSubpath();
    const COLORREF outline = MakeRGB(GetRValue(colour) / 2, GetGValue(colour) / 2, GetBValue(colour) / 2);
    // With an integer dpi the division rounds to the nearest whole scale: 96 gives 1 and a width
    // of 0.5, 144 gives 2 and a width of 1.
    const double width = ((ScreenDpiX() + 48) / 96) * 0.5;
    wxGraphicsPenInfo pen(ToWxColour(outline), width);
    pen.Join(wxJOIN_MITER).Cap(wxCAP_BUTT);
    gc->SetPen(gc->CreatePen(pen));
    gc->SetBrush(wxBrush(WithAlpha(colour, kMarkAlpha)));
    gc->DrawPath(path);
    gc->Flush();
}

// The white fill matters when there is no board picture, as a new bitmap has no defined content.
// The inner block releases the bitmap from the DC before it is returned.
wxBitmap CreateDiagramBitmap(const uint8_t* pieces, int size, const COLORREF* squareColours, const CBoardArrows& arrows,
                             const CBoardPicture* piecePicture, const CBoardPicture* boardPicture)
{
    wxBitmap bitmap(8 * size, 8 * size, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DrawBoard(dc, pieces, false, size, squareColours, arrows, piecePicture, boardPicture);
    }
    return bitmap;
}

} // namespace talvorn
