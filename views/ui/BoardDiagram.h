#pragma once
// Diagrams of a position drawn with the program's board pictures: the chosen
// board texture (or the plain board) and piece set of the bitmap manager,
// White at the bottom. The big notation's diagram pictures use it.

#include <wx/bitmap.h>

namespace talvorn {

class CBmpManager;
class CPosition;

// The diagram at the largest picture size not above squareSize, or at the
// smallest size when every picture is larger. Without a piece set the plain
// letter diagram stands in.
wxBitmap DrawBoardDiagram(CBmpManager& pictures, const CPosition& position, int squareSize);

} // namespace talvorn
