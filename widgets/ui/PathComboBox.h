#pragma once
// The file dialog's folder combo: the device's name for the root, then one
// item per folder level of the current path, the current folder selected.
// Choosing an item makes its folder current and sends EVT_FOLDER_CHANGED
// (string: the new path, "" for the root; int: the combo's id) to the parent.
// The field shows the current folder's whole path and takes a typed path:
// Enter sends EVT_FOLDER_TYPED (string: the text as typed) to the parent,
// which resolves it.

#include "widgets/PathComboItems.h"
#include "widgets/ui/EditCtx.h"

#include <string>

namespace talvorn {

wxDECLARE_EVENT(EVT_FOLDER_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(EVT_FOLDER_TYPED, wxCommandEvent);

class CPathComboBox : public CComboBoxExt {
public:
    CPathComboBox(wxWindow* parent, wxWindowID id, const std::wstring& path, std::wstring deviceName,
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetCurrentPath(const std::wstring& path);
    const std::wstring& GetCurrentPath() const { return m_currentPath; }
    void Fill();

private:
    void OnSelect(wxCommandEvent& event);
    void SendToParent(wxEventType type, const std::wstring& text);

    std::wstring m_currentPath;
    std::wstring m_deviceName;
    std::vector<std::wstring> m_paths;
};

} // namespace talvorn
