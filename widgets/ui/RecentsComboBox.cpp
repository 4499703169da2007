/*
 * Keeps the recent entries twice: m_list holds the full strings, the combo the display texts made
 * from them in Fill. GetCurrentEntry relies on both running in the same order, so a change to
 * m_list needs a Fill after it. The constructor reads the list from the store and the destructor
 * writes it back, so the store must outlive the combo.
 */
#include "widgets/ui/RecentsComboBox.h"

#include "widgets/ui/MessageBox.h"
#include "core/util/FileSystem.h"
#include "core/util/StringTable.h"

#include <wx/msgdlg.h>

namespace talvorn {

wxDEFINE_EVENT(EVT_RECENT_CHOSEN, wxCommandEvent);

CRecentsComboBox::CRecentsComboBox(wxWindow* parent, wxWindowID id, CSettingsStore& store, std::wstring key,
                                   size_t maxCount, const wxPoint& position, const wxSize& size)
    : wxComboBox(parent, id, wxString(), position, size, 0, nullptr, wxCB_READONLY),
      m_fileExists([](const std::wstring& path) { return FileExists(path); }),
      m_showError([this](const std::wstring& message) {
          ShowMessageBox(wxString(message), wxString(ProgramTitle()), wxOK | wxICON_ERROR, this);
      }),
      m_store(store), m_key(std::move(key)), m_list(maxCount)
{
    if (m_store.FindEntry(m_key) != nullptr) LoadStringListFromBlob(m_store.GetBlob(m_key), m_list.Entries());
    // The loaded entries did not come through Add, so the limit is applied here: 12 stored with a
    // maxCount of 8 keep the first 8.
    if (m_list.Entries().size() > maxCount) m_list.Entries().resize(maxCount);
    Fill(false);
    Bind(wxEVT_COMBOBOX, &CRecentsComboBox::OnSelect, this);
}

CRecentsComboBox::~CRecentsComboBox()
{
    const std::vector<unsigned char> blob = SaveStringListToBlob(m_list.Entries());
    m_store.SetBlob(m_key, blob.data(), blob.size());
}

void CRecentsComboBox::SetText(const std::wstring& text)
{
    m_list.Add(text);
    Fill(true);
}

std::wstring CRecentsComboBox::GetCurrentEntry() const
{
    const int index = GetSelection();
    // No selection is -1, which must be ruled out before the cast turns it into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= m_list.Entries().size()) return {};
    return m_list.Entries()[static_cast<size_t>(index)];
}

void CRecentsComboBox::Fill(bool selectFirst)
{
    Clear();
    for (const std::wstring& text : RecentDisplayTexts(m_list))
        Append(wxString(text));
    // Selecting in code sends no wxEVT_COMBOBOX, so OnSelect can call Fill without being entered
    // again.
    if (selectFirst && !m_list.Entries().empty()) SetSelection(0);
}

void CRecentsComboBox::OnSelect(wxCommandEvent&)
{
    std::wstring missing;
    switch (ChooseRecentEntry(m_list, GetSelection(), m_fileExists, missing)) {
    case RecentChoice::Nothing: return;
    case RecentChoice::Chosen: {
        Fill(true);
        wxCommandEvent chosen(EVT_RECENT_CHOSEN, GetId());
        chosen.SetEventObject(this);
        // Queued, so the parent's handler runs after this one has returned.
        if (GetParent() != nullptr) wxPostEvent(GetParent(), chosen);
        return;
    }
    case RecentChoice::Missing:
        m_showError(FileNotFoundMessage(LoadResourceString(kStringFileNotFound), missing));
        Fill(true);
        return;
    }
}

} // namespace talvorn
