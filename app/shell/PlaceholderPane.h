#pragma once
// A pane whose real window is not built yet: it draws its name in a frame,
// so a layout can be seen and checked.

#include <wx/window.h>

#include <string>

namespace talvorn {

class CPlaceholderPane : public wxWindow {
public:
    CPlaceholderPane(wxWindow* parent, wxWindowID id, const std::wstring& name);
    void Render(wxDC& dc);

private:
    std::wstring m_name;
};

} // namespace talvorn
