#pragma once
// The prompt for the password of a password-protected archive container
// (template 1230, "Enter Password"): a masked edit in a font one point larger
// than the dialog's, OK and Cancel.

#include "widgets/ui/SmallDialog.h"
#include "platform/Resource.h"

#include <wx/font.h>

#include <optional>
#include <string>

class wxTextCtrl;

namespace talvorn {

class CPasswordDialog : public CSmallDialog {
public:
    static constexpr uint32_t kTemplateId = 1230;
    static constexpr int kEditId = 1231;
    static constexpr int kLabelId = 1232;

    explicit CPasswordDialog(wxWindow* parent, const CResourceChain& chain = CResourceChain::Program());

    // Runs the dialog: the typed password (which may be empty) after OK,
    // none after Cancel.
    std::optional<std::wstring> Ask();
    wxTextCtrl* GetEdit() const { return m_edit; }

private:
    void MakeControls(const CResourceChain& chain);

    wxTextCtrl* m_edit = nullptr;
    std::wstring m_password;
    wxFont m_largeFont;
};

// Asks for the password of the container at path the way the database
// factories ask: none when the user gave none.
std::optional<std::wstring> AskPassword(wxWindow* parent, const std::wstring& path);

} // namespace talvorn
