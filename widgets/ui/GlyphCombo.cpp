/*
 * Stores each symbol's code as its item's client data, so items are found and read back by code,
 * not by text.
 */
#include "widgets/ui/GlyphCombo.h"

#include "widgets/GlyphItemText.h"
#include "widgets/ui/ComboHelpers.h"

namespace talvorn {

CGlyphCombo::CGlyphCombo(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxComboBox(parent, id, wxString(), position, size, 0, nullptr, wxCB_READONLY)
{ }

bool CGlyphCombo::AddGlyph(int code)
{
    // Only the low byte counts: 0x141 adds the item of 0x41, and SelectGlyph masks alike.
    const auto text = GlyphItemText(code & 0xFF);
    if (!text) return false;
    Append(wxString(*text), reinterpret_cast<void*>(static_cast<intptr_t>(code & 0xFF)));
    return true;
}

bool CGlyphCombo::SelectGlyph(int code) { return SelectComboItemByData(*this, code & 0xFF); }

int CGlyphCombo::SelectOrAddGlyph(int code)
{
    if (SelectGlyph(code)) return 0;
    if (!AddGlyph(code)) return 0;
    return SelectGlyph(code) ? 1 : 0;
}

int CGlyphCombo::GetSelectedGlyph() const
{
    // -1 cannot be mistaken for a code, as AddGlyph stores 0 to 255.
    return GetSelection() < 0 ? -1 : static_cast<int>(GetComboSelectedData(*this));
}

} // namespace talvorn
