/*
 * Lends the toolkit's colour dialog one set of custom colours held for the whole process.
 * ChooseSquareColour reads the set from the program's settings, the constructor copies it into the
 * dialog's data, ShowModal copies it back, and the set is then written to both stores. The order
 * matters, since the dialog works on a copy taken when it is made.
 */
#include "dialogs/ui/ColorDialogEx.h"

#include <wx/modalhook.h>

namespace talvorn {

namespace {

// Red is the lowest byte: 0x00102030 gives red 0x30, green 0x20 and blue 0x10, and FromColour
// packs them back the same way.
wxColour ToColour(uint32_t colour) { return wxColour(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF); }

uint32_t FromColour(const wxColour& colour)
{
    return static_cast<uint32_t>(colour.Red()) | static_cast<uint32_t>(colour.Green()) << 8 |
        static_cast<uint32_t>(colour.Blue()) << 16;
}

wxColourData MakeData(uint32_t colour)
{
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(ToColour(colour));
    const CustomColours& custom = CColorDialogEx::SharedCustomColours();
    for (size_t i = 0; i < custom.size(); ++i)
        data.SetCustomColour(static_cast<int>(i), ToColour(custom[i]));
    return data;
}

} // namespace

CustomColours& CColorDialogEx::SharedCustomColours()
{
    static CustomColours colours = GreyCustomColours();
    return colours;
}

CColorDialogEx::CColorDialogEx(wxWindow* parent, uint32_t colour)
{
    wxColourData data = MakeData(colour);
    Create(parent, &data);
}

int CColorDialogEx::ShowModal()
{
    // A modal-dialog hook answers in the dialog's place: the colour data keep
    // what it set, where the toolkit's dialog would read its own widget.
    int result = wxModalDialogHook::CallEnter(this);
    if (result != wxID_NONE)
        wxModalDialogHook::CallExit(this);
    else
        result = wxColourDialog::ShowModal();
    // The set is copied back after Cancel too; an entry without a valid colour in the dialog's
    // data keeps its old value.
    CustomColours& custom = SharedCustomColours();
    for (size_t i = 0; i < custom.size(); ++i) {
        const wxColour colour = GetColourData().GetCustomColour(static_cast<int>(i));
        if (colour.IsOk()) custom[i] = FromColour(colour);
    }
    return result;
}

uint32_t CColorDialogEx::GetResultColour() { return FromColour(GetColourData().GetColour()); }

bool ChooseSquareColour(wxWindow* parent, uint32_t& colour, CSettingsStore& program, CSettingsStore& working)
{
    ReadCustomColours(program, CColorDialogEx::SharedCustomColours());
    CColorDialogEx dialog(parent, colour);
    const bool chosen = dialog.ShowModal() == wxID_OK;
    WriteCustomColours(CColorDialogEx::SharedCustomColours(), program);
    WriteCustomColours(CColorDialogEx::SharedCustomColours(), working);
    // After Cancel the caller's colour stays as it was, though the custom colours are already
    // stored.
    if (chosen) colour = dialog.GetResultColour();
    return chosen;
}

} // namespace talvorn
