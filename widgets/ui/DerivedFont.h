#pragma once
// Fonts derived from a window's font (or the system font) by a modifier.

#include "platform/FontRecord.h"

#include <wx/font.h>
#include <wx/window.h>

namespace talvorn {

// False when the source font cannot be read or the new one not made.
bool CreateDerivedFont(wxFont& out, const wxWindow* window, FontModifier modifier);
bool CreateBoldFont(wxFont& out, const wxFont& source);

} // namespace talvorn
