#pragma once
// A window that shows one icon on the window colour and keeps itself exactly
// icon-sized (the system's large icon size), whatever size it was made with.

#include "platform/Resource.h"

#include <wx/bitmap.h>
#include "widgets/ui/DrawnWindow.h"

namespace talvorn {

class CIconStatic : public CDrawnWindow {
public:
    CIconStatic(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    static wxSize IconSize();
    void SetIcon(const wxBitmap& icon);
    // The icon id of the resource chain (a single icon, else the group's
    // image nearest the icon size); false (and no icon) for 0 and for an id
    // that is missing or damaged.
    bool SetIconResource(uint32_t id, const CResourceChain& chain = CResourceChain::Program());
    const wxBitmap& GetIcon() const { return m_icon; }

    void Render(wxDC& dc, const wxSize& size) override;

private:
    void KeepIconSize();

    wxBitmap m_icon;
};

} // namespace talvorn
