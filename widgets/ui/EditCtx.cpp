#include "widgets/ui/EditCtx.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/WxPlatform.h"

namespace talvorn {

CEditCtx::CEditCtx(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& position, const wxSize& size,
                   long style, const CResourceChain& chain)
    : wxTextCtrl(parent, id, text, position, size, style), m_commands(*this, *this, chain)
{
    // A text of several lines keeps off the frame, as a single line does
    // with the toolkit's own padding.
    SetMultiLineTextMargins(*this, ScaleX(3));
}

CComboBoxExt::CComboBoxExt(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxComboBox(parent, id, wxString(), position, size, 0, nullptr, style)
{ }

CCmbCtx::CCmbCtx(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                 const CResourceChain& chain)
    : CComboBoxExt(parent, id, position, size, style), m_commands(*this, *this, chain)
{ }

} // namespace talvorn
