#include "widgets/ui/PathComboBox.h"

namespace talvorn {

wxDEFINE_EVENT(EVT_FOLDER_CHANGED, wxCommandEvent);

CPathComboBox::CPathComboBox(wxWindow* parent, wxWindowID id, const std::wstring& path, std::wstring deviceName,
                             const wxPoint& position, const wxSize& size)
    : CComboBoxExt(parent, id, position, size, wxCB_READONLY), m_currentPath(path), m_deviceName(std::move(deviceName))
{
    Fill();
    Bind(wxEVT_COMBOBOX, &CPathComboBox::OnSelect, this);
    Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& event) {
        Fill();
        event.Skip();
    });
}

void CPathComboBox::SetCurrentPath(const std::wstring& path)
{
    m_currentPath = path;
    Fill();
}

void CPathComboBox::Fill()
{
    const CPathComboItems items = BuildPathComboItems(m_currentPath, m_deviceName);
    Clear();
    for (const std::wstring& text : items.m_texts)
        Append(wxString(text));
    m_paths = items.m_paths;
    SetSelection(items.Selection());
}

void CPathComboBox::OnSelect(wxCommandEvent&)
{
    const int index = GetSelection();
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size()) return;
    m_currentPath = m_paths[static_cast<size_t>(index)];
    // Filling while the list shows would change it under the user's finger.
    CallAfter([this] {
        Fill();
        wxCommandEvent changed(EVT_FOLDER_CHANGED, GetId());
        changed.SetEventObject(this);
        changed.SetString(wxString(m_currentPath));
        changed.SetInt(GetId());
        if (GetParent() != nullptr) GetParent()->GetEventHandler()->ProcessEvent(changed);
    });
}

} // namespace talvorn
