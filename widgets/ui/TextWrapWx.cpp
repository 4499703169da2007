#include "widgets/ui/TextWrapWx.h"

#include "widgets/TextWrap.h"

namespace talvorn {

wxString WrapTextToWidth(const wxString& text, const wxWindow& window, int width)
{
    const auto measure = [&window](std::wstring_view piece) {
        return window.GetTextExtent(wxString(piece.data(), piece.size())).x;
    };
    wxString joined;
    for (const std::wstring& line : WrapTextWithin(text.ToStdWstring(), width, measure)) {
        if (!joined.empty()) joined += '\n';
        joined += wxString(line);
    }
    return joined;
}

} // namespace talvorn
