#pragma once
// Pictures over a background colour and the image toolbar: a wx toolbar whose
// buttons, tooltips and pictures come from resources. The toolbar resource
// names the commands; the picture resource with the toolbar's id is a strip
// of button images (composed over the button face); the disabled images come
// from a picture resource or, failing that, from a plain bitmap in which
// silver is transparent. By default the bar takes no focus and its buttons'
// commands reach the keys as a menu (CommandMenuItems), which the owner
// opens on Shift+F10 or the menu key; a bar told to take the keys (TakeKeys)
// makes each button a stop of Tab, pressed by Space or Return.

#include "platform/Resource.h"
#include "platform/ResourceReaders.h"
#include "platform/ui/ColorRef.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/toolbar.h>

#include <vector>

namespace talvorn {

// The picture resource alpha-blended over the colour into an opaque bitmap;
// invalid without alpha blending or when the picture is missing. `readable`:
// each of the picture's colours that does not read on the colour is moved
// away from it as text is (the toolbars' buttons, under any desktop theme).
wxBitmap LoadImageOverColour(const CResourceChain& chain, uint32_t id, COLORREF colour, bool readable = false);

// Cuts a strip into images of the given size, left to right; a strip with
// fewer images gives fewer. With a mask colour those pixels become
// transparent.
std::vector<wxBitmap> SliceImageStrip(const wxImage& strip, wxSize imageSize, const wxColour* maskColour);

class CImageToolBar : public wxToolBar {
public:
    CImageToolBar(wxWindow* parent, wxWindowID id, const CResourceChain& chain = CResourceChain::Program(),
                  long style = wxTB_HORIZONTAL | wxTB_FLAT);

    // Adds the buttons of toolbar resource toolbarId with their images and
    // tooltips (the string list tooltipListId, by default the one under the
    // toolbar's own id). False when the resource is missing, damaged or has
    // no buttons.
    bool LoadToolBarImages(uint32_t toolbarId, uint32_t disabledId, uint32_t tooltipListId = 0);

    // True when at least one image set came from a picture resource.
    bool ImagesFromPictures() const { return m_fromPictures; }
    wxSize ImageSize() const { return m_imageSize; }
    const std::vector<wxBitmap>& NormalImages() const { return m_normal; }
    const std::vector<wxBitmap>& DisabledImages() const { return m_disabled; }
    // The buttons' commands as menu items named by their tooltips (else the
    // command's tip text), with the bar's separators; empty without buttons.
    std::vector<CMenuItemData> CommandMenuItems() const;
    // Rebuilds the pictures for a new button-face colour; true when it did.
    bool RebuildImages();

    // Lets Tab and Shift+Tab reach each button and Space or Return press it,
    // with the theme's focus mark (see ToolBarFocus.h), and lets the bar take
    // the focus when its window is given it. A dialog's bar has the first
    // without the second: the dialog opens with the keys in its first field.
    void TakeKeys();
    bool Realize() override;
    bool AcceptsFocus() const override { return m_takesKeys; }
    bool AcceptsFocusFromKeyboard() const override { return m_takesKeys; }
    // Gives the focus to the first button that takes it.
    void SetFocus() override;

    // Every button can show a checked state, which its command's update sets;
    // a click shows the button pressed while its command runs and leaves no
    // checked state behind of its own.
    bool OnLeftClick(int toolId, bool toggleDown) override;

private:
    void BuildImages();
    void ApplyImages();
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    const CResourceChain& m_chain;
    std::vector<unsigned> m_commands;
    std::vector<std::wstring> m_tooltips;
    std::vector<wxBitmap> m_normal;
    std::vector<wxBitmap> m_disabled;
    wxSize m_imageSize;
    uint32_t m_toolbarId = 0;
    uint32_t m_disabledId = 0;
    bool m_fromPictures = false;
    bool m_takesKeys = false;
    bool m_buttonsAreTabStops = false;
};

} // namespace talvorn
