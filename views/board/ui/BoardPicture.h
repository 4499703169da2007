#pragma once
// A picture the board is drawn from, prepared once when it is loaded so that
// drawing decodes nothing: a whole board (with its copy turned by 180
// degrees) or a piece sheet of 6 x 2 cells (king, queen, knight, bishop,
// rook, pawn; white on top), each cell ready to draw keyed on magenta and,
// when the sheet carries alpha, blended.

#include <wx/bitmap.h>
#include <wx/image.h>

#include <array>

namespace talvorn {

class CBoardPicture {
public:
    // A board of 8 x 8 squares.
    static CBoardPicture Board(const wxImage& image);
    // A piece sheet of 6 x 2 cells.
    static CBoardPicture PieceSheet(const wxImage& image);
    // A drawing surface of the given size, for the plain board.
    static CBoardPicture Surface(int width, int height);

    // Makes the turned copy anew from the picture (after drawing into it).
    void UpdateTurned();

    bool IsOk() const { return m_bitmap.IsOk(); }
    const wxBitmap& Bitmap() const { return m_bitmap; }
    wxBitmap& Bitmap() { return m_bitmap; }
    const wxBitmap& Turned() const { return m_turned; }
    int Width() const { return m_bitmap.IsOk() ? m_bitmap.GetWidth() : 0; }
    int Height() const { return m_bitmap.IsOk() ? m_bitmap.GetHeight() : 0; }

    // Whether the sheet's top-left pixel is magenta.
    bool IsKeyed() const { return m_keyed; }
    // Cell (column + 6 x row) with magenta left out.
    const wxBitmap& KeyedCell(int cell) const { return m_keyedCells[static_cast<size_t>(cell)]; }
    // Cell with its alpha channel; invalid when the sheet has none.
    const wxBitmap& AlphaCell(int cell) const { return m_alphaCells[static_cast<size_t>(cell)]; }
    int CellSize() const { return m_cellSize; }

private:
    wxBitmap m_bitmap;
    wxBitmap m_turned;
    bool m_keyed = false;
    int m_cellSize = 0;
    std::array<wxBitmap, 12> m_keyedCells;
    std::array<wxBitmap, 12> m_alphaCells;
};

} // namespace talvorn
