#include "widgets/ui/EditCtx.h"

namespace talvorn {

CEditCtx::CEditCtx(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& position, const wxSize& size,
                   long style, const CResourceChain& chain)
    : wxTextCtrl(parent, id, text, position, size, style), m_commands(*this, *this, chain)
{
}

CComboBoxExt::CComboBoxExt(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxComboBox(parent, id, wxString(), position, size, 0, nullptr, style)
{
}

CCmbCtx::CCmbCtx(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                 const CResourceChain& chain)
    : CComboBoxExt(parent, id, position, size, style), m_commands(*this, *this, chain)
{
}

} // namespace talvorn
