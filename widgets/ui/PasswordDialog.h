#pragma once
// The prompt for the password of a password-protected archive container
// (template 1230, "Enter Password"): a masked edit in a font one point larger
// than the dialog's, OK and Cancel.

#include "widgets/ui/SmallDialog.h"
#include "platform/Resource.h"

#include <wx/font.h>

#include <string>

class wxTextCtrl;

namespace talvorn {

class CPasswordDialog : public CSmallDialog {
public:
    static constexpr uint32_t kTemplateId = 1230;
    static constexpr int kEditId = 1231;
    static constexpr int kLabelId = 1232;

    explicit CPasswordDialog(wxWindow* parent, const CResourceChain& chain = CResourceChain::Program());

    // wxID_OK with the typed password (which may be empty) in GetPassword,
    // wxID_CANCEL otherwise.
    int DoModal();
    const std::wstring& GetPassword() const { return m_password; }
    wxTextCtrl* GetEdit() const { return m_edit; }

private:
    void MakeControls(const CResourceChain& chain);

    wxTextCtrl* m_edit = nullptr;
    std::wstring m_password;
    wxFont m_largeFont;
};

// Asks for the password of the container at path the way the database
// factories ask: false when the user gave none.
bool AskPassword(wxWindow* parent, const std::wstring& path, std::wstring& password);

} // namespace talvorn
