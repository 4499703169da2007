#pragma once
// A pane whose real window is not built yet: it draws its name in a frame,
// so a layout can be seen and checked.

#include "widgets/ui/PaneWindow.h"

#include <string>

namespace talvorn {

class CPlaceholderPane : public CPaneWindow {
public:
    CPlaceholderPane(wxWindow* parent, wxWindowID id, const std::wstring& name);
    void Render(wxDC& dc, const wxSize& size) override;

private:
    std::wstring m_name;
};

} // namespace talvorn
