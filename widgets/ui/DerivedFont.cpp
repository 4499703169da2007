/*
 * Copies a font into a record, changes the record and builds a new font from it, leaving the
 * source untouched.
 */
#include "widgets/ui/DerivedFont.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/FontWx.h"

#include <wx/settings.h>

namespace talvorn {

bool CreateDerivedFont(wxFont& out, const wxWindow* window, FontModifier modifier)
{
    wxFont source = window ? window->GetFont() : wxFont();
    if (!source.IsOk()) source = wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT);
    if (!source.IsOk()) return false;
    CFontRecord record = RecordFromFont(source);
    // Without a modifier the result is a plain copy.
    if (modifier != nullptr) modifier(record, ScreenDpiY());
    // Overwritten even when the new font turns out invalid.
    out = FontFromRecord(record);
    return out.IsOk();
}

bool CreateBoldFont(wxFont& out, const wxFont& source)
{
    if (!source.IsOk()) return false;
    CFontRecord record = RecordFromFont(source);
    record.m_weight = FW_BOLD;
    out = FontFromRecord(record);
    return out.IsOk();
}

} // namespace talvorn
