/*
 * Lists the levels of a folder path in a combo box and reports choices and typed paths to the
 * parent. Fill rebuilds the list from m_currentPath and keeps m_paths in step with it, so that
 * OnSelect can turn an index into a path. A typed path is only reported and leaves m_currentPath
 * as it is.
 */
#include "widgets/ui/PathComboBox.h"

namespace talvorn {

wxDEFINE_EVENT(EVT_FOLDER_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_FOLDER_TYPED, wxCommandEvent);

CPathComboBox::CPathComboBox(wxWindow* parent, wxWindowID id, const std::wstring& path, std::wstring deviceName,
                             const wxPoint& position, const wxSize& size)
    : CComboBoxExt(parent, id, position, size, wxTE_PROCESS_ENTER), m_currentPath(path),
      m_deviceName(std::move(deviceName))
{
    Fill();
    Bind(wxEVT_COMBOBOX, &CPathComboBox::OnSelect, this);
    Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& event) {
        Fill();
        event.Skip();
    });
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { SendToParent(EVT_FOLDER_TYPED, GetValue().ToStdWstring()); });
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
    // Selecting puts the item's text in the field, so the whole path is written after it;
    // ChangeValue does so without a text event.
    SetSelection(items.Selection());
    // The field shows the whole path, ready to be edited.
    ChangeValue(wxString(FolderOfPathItem(m_currentPath)));
}

void CPathComboBox::SendToParent(wxEventType type, const std::wstring& text)
{
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetString(wxString(text));
    event.SetInt(GetId());
    // Handled synchronously: the parent's handler has run when this returns.
    if (GetParent() != nullptr) GetParent()->GetEventHandler()->ProcessEvent(event);
}

void CPathComboBox::OnSelect(wxCommandEvent&)
{
    const int index = GetSelection();
    // Without a selection the index is -1.
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size()) return;
    m_currentPath = m_paths[static_cast<size_t>(index)];
    // Filling while the list shows would change it under the user's finger.
    CallAfter([this] {
        // The list already matches the new path when the parent hears of it.
        Fill();
        SendToParent(EVT_FOLDER_CHANGED, m_currentPath);
    });
}

} // namespace talvorn
