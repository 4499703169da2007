#pragma once
// A combo box of annotation symbols: each item shows the symbol's
// description (or the symbol) and carries its code.

#include <wx/combobox.h>

namespace talvorn {

class CGlyphCombo : public wxComboBox {
public:
    CGlyphCombo(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // Adds the code's item; false when the code has neither description nor symbol.
    bool AddGlyph(int code);
    // Selects the first item of the code; false when there is none.
    bool SelectGlyph(int code);
    // 0 when the code was selected already or cannot be added; otherwise
    // non-zero: the code was added and selected.
    int SelectOrAddGlyph(int code);
    // The selected item's code; -1 without a selection.
    int GetSelectedGlyph() const;
};

} // namespace talvorn
