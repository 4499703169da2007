#pragma once
// The colour chooser of the Board page: the toolkit's colour dialog with the
// program's 16 custom colours, one set shared by every chooser of the
// process, grey at first use.

#include "dialogs/BoardSettings.h"

#include <wx/colordlg.h>

namespace talvorn {

class CColorDialogEx : public wxColourDialog {
public:
    // The result colour starts as `colour`; the custom colours are offered.
    CColorDialogEx(wxWindow* parent, uint32_t colour);

    // Runs the dialog; afterwards the custom colours hold what it ended with.
    int ShowModal() override;
    // The chosen colour (0x00BBGGRR).
    uint32_t GetResultColour();

    static CustomColours& SharedCustomColours();
};

// Lets the user choose a square colour: the custom colours come from
// "ColorDialog:CustomColors" of the program's settings and go back to both
// stores whatever the answer. True (with `colour` changed) when chosen.
bool ChooseSquareColour(wxWindow* parent, uint32_t& colour, CSettingsStore& program, CSettingsStore& working);

} // namespace talvorn
