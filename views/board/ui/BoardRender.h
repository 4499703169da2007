#pragma once
// Painting a chess board with its pieces, marked squares and move arrows into
// a device context, the plain two-colour board, and board diagrams as
// bitmaps. Pictures come from CBmpManager. With the drawing library
// (IsDrawingLibraryAvailable) marks, arrows and the plain board are smoothed
// and translucent; without it they are drawn solid.

#include "platform/ui/ColorRef.h"
#include "views/board/ui/BoardPicture.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <cstdint>

namespace talvorn {

// Piece codes by square (0 empty; king 1 ... pawn 6, black adds 8).
using BoardPieces = uint8_t[64];

// Arrows: `count` moves of three bytes (from, to, unused) with their colours.
struct CBoardArrows {
    const uint8_t* m_moves = nullptr;
    const COLORREF* m_colours = nullptr;
    int m_count = 0;
};

// The board picture, marked squares (64 colours, 0 unmarked; may be null),
// pieces, then the arrows (none unless both arrays are given).
void DrawBoard(wxDC& dc, const uint8_t* pieces, bool flipped, int size, const COLORREF* squareColours,
               const CBoardArrows& arrows, const CBoardPicture* piecePicture, const CBoardPicture* boardPicture);

// The piece's cell drawn with its top-left corner at (x, y), only the part
// inside `source` (relative to the cell) showing.
void DrawPiece(wxDC& dc, int piece, int size, int x, int y, const CBoardPicture* piecePicture, const wxRect& source);

void DrawSquareColours(wxDC& dc, bool flipped, int size, const COLORREF* squareColours);

// Light top-left square, colours alternating; smoothed as a gradient from the
// colour down to 90 % of it.
void DrawPlainBoard(wxDC& dc, int size, COLORREF dark, COLORREF light);

// A translucent filled arrow with a darker outline.
void DrawArrowSmooth(wxDC& dc, int from, int to, bool flipped, int size, COLORREF colour);

// A new bitmap of 8 x size squares holding the board, not flipped.
wxBitmap CreateDiagramBitmap(const uint8_t* pieces, int size, const COLORREF* squareColours, const CBoardArrows& arrows,
                             const CBoardPicture* piecePicture, const CBoardPicture* boardPicture);

} // namespace talvorn
