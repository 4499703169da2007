#pragma once
// The contrast rule of every text the program draws itself, for wx colours:
// a text colour chosen for a light window, or taken from a theme whose pairs
// of colours do not read on each other, is drawn lighter or darker, keeping
// its hue, until it reads on the background it is drawn on
// (ReadableTextColour).

#include <wx/colour.h>
#include <wx/settings.h>

namespace talvorn {

wxColour ReadableOn(const wxColour& text, const wxColour& background);
// The same with two of the theme's colours.
wxColour ReadableOn(wxSystemColour text, wxSystemColour background);

} // namespace talvorn
