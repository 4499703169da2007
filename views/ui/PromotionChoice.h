#pragma once
// The question which piece a pawn becomes: a modal choice of queen, rook,
// bishop and knight, in that order.

#include <wx/window.h>

namespace talvorn {

// The piece code of the colour (0 White, 1 Black), or 0 when cancelled.
int AskPromotionPiece(wxWindow* parent, int colour);

} // namespace talvorn
