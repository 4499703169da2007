/*
 * Prepares bitmaps from decoded images, once for each picture. An image that is not OK gives an
 * empty picture, and each factory fills just the members its kind of picture needs.
 */
#include "views/board/ui/BoardPicture.h"

#include "platform/ui/ColorRef.h"

namespace talvorn {

CBoardPicture CBoardPicture::Board(const wxImage& image)
{
    CBoardPicture picture;
    if (!image.IsOk()) return picture;
    wxImage opaque = image.Copy();
    if (opaque.HasAlpha()) opaque.ClearAlpha();
    picture.m_bitmap = wxBitmap(opaque);
    picture.m_turned = wxBitmap(opaque.Rotate180());
    return picture;
}

CBoardPicture CBoardPicture::PieceSheet(const wxImage& image)
{
    CBoardPicture picture;
    if (!image.IsOk()) return picture;
    picture.m_bitmap = wxBitmap(image);
    picture.m_keyed = MakeRGB(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)) == kMagenta;
    const int cell = image.GetHeight() / 2;
    picture.m_cellSize = cell;
    // A sheet 80 high has cells of 40 and needs a width of 240. A narrower one keeps its bitmap
    // but gets no cells.
    if (cell <= 0 || image.GetWidth() < 6 * cell) return picture;
    for (int i = 0; i < 12; ++i) {
        const wxImage part = image.GetSubImage(wxRect((i % 6) * cell, (i / 6) * cell, cell, cell));
        // Alpha is dropped from this copy so that the magenta mask alone decides what is left out;
        // `part` keeps its alpha for the blended cell.
        wxImage keyed = part.Copy();
        if (keyed.HasAlpha()) keyed.ClearAlpha();
        keyed.SetMaskColour(0xFF, 0x00, 0xFF);
        picture.m_keyedCells[static_cast<size_t>(i)] = wxBitmap(keyed);
        if (part.HasAlpha()) picture.m_alphaCells[static_cast<size_t>(i)] = wxBitmap(part);
    }
    return picture;
}

void CBoardPicture::UpdateTurned()
{
    if (m_bitmap.IsOk()) m_turned = wxBitmap(m_bitmap.ConvertToImage().Rotate180());
}

CBoardPicture CBoardPicture::Surface(int width, int height)
{
    CBoardPicture picture;
    picture.m_bitmap = wxBitmap(width, height, 24);
    return picture;
}

} // namespace talvorn
