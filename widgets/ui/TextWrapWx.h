#pragma once
// A window's text broken into lines no wider than a width in the window's
// font, a word too long for a line (a path) broken after its slashes
// (WrapTextWithin): what a static text shows where its width is limited.

#include <wx/string.h>
#include <wx/window.h>

namespace talvorn {

wxString WrapTextToWidth(const wxString& text, const wxWindow& window, int width);

// As WrapTextToWidth, but every word kept whole: one wider than the width
// stands on a line of its own, wider than the width (WrapText).
wxString WrapWordsToWidth(const wxString& text, const wxWindow& window, int width);

} // namespace talvorn
