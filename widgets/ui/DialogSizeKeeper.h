#pragma once
// The size a user left a resizable dialog at, kept in the settings as the
// main window's is ("NAME:Width", "NAME:Height"): taken again when the dialog
// opens (never below the size it was made at, never beyond the screen's work
// area) and stored when it closes. Never resized, it opens as large as the
// window it covers.

#include "core/util/SettingsStore.h"

#include <wx/toplevel.h>

#include <string>

namespace talvorn {

class CDialogSizeKeeper {
public:
    // Nothing is kept until a store and a name are given.
    void Keep(CSettingsStore& settings, std::wstring name);
    void Restore(wxTopLevelWindow& dialog) const;
    void Store(const wxTopLevelWindow& dialog) const;

private:
    CSettingsStore* m_settings = nullptr;
    std::wstring m_name;
};

} // namespace talvorn
