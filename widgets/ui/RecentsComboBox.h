#pragma once
// A combo box of recently used files or addresses, kept in the program's
// settings store under a key: read when the combo is made, written when it
// is destroyed (so a list changed in a cancelled dialog is kept too).
// Choosing an existing file or an address moves it to the front and sends
// EVT_RECENT_CHOSEN to the parent; a missing file is reported (string 101)
// and leaves the list.

#include "widgets/RecentsChoice.h"
#include "core/util/SettingsStore.h"

#include <wx/combobox.h>

#include <functional>
#include <string>

namespace talvorn {

wxDECLARE_EVENT(EVT_RECENT_CHOSEN, wxCommandEvent);

class CRecentsComboBox : public wxComboBox {
public:
    CRecentsComboBox(wxWindow* parent, wxWindowID id, CSettingsStore& store, std::wstring key, size_t maxCount,
                     const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CRecentsComboBox() override;

    // The text becomes the newest entry, shown selected.
    void SetText(const std::wstring& text);
    // The full entry of the selected item; empty when none is selected.
    std::wstring GetCurrentEntry() const;
    const CRecentList& List() const { return m_list; }

    // Tests replace these.
    std::function<bool(const std::wstring&)> m_fileExists;
    std::function<void(const std::wstring& message)> m_showError;

private:
    void Fill(bool selectFirst);
    void OnSelect(wxCommandEvent& event);

    CSettingsStore& m_store;
    std::wstring m_key;
    CRecentList m_list;
};

} // namespace talvorn
