/*
 * Fits the std::wstring wrapping functions to wx: the text goes in with a callback that measures
 * each piece in the window's font, and the lines come back joined by newlines.
 */
#include "widgets/ui/TextWrapWx.h"

#include "widgets/TextWrap.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

namespace {

wxString JoinLines(const std::vector<std::wstring>& lines)
{
    wxString joined;
    for (const std::wstring& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined += wxString(line);
    }
    return joined;
}

std::function<int(std::wstring_view)> MeasureIn(const wxWindow& window)
{
    // The window is held by reference, so the callback must not outlive it.
    return [&window](std::wstring_view piece) { return window.GetTextExtent(wxString(piece.data(), piece.size())).x; };
}

} // namespace

wxString WrapTextToWidth(const wxString& text, const wxWindow& window, int width)
{
    return JoinLines(WrapTextWithin(text.ToStdWstring(), width, MeasureIn(window)));
}

wxString WrapWordsToWidth(const wxString& text, const wxWindow& window, int width)
{
    return JoinLines(WrapText(text.ToStdWstring(), width, MeasureIn(window)));
}

} // namespace talvorn
