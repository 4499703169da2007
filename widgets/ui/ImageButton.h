#pragma once
// Picture buttons. CImageButton shows a rectangle of a picture it does not
// own, with magenta (or the chosen colour) showing the button's background,
// and a frame for its state: the checked frame when the owner lets it draw a
// checked state and it is checked, else a focus rectangle while it is
// pushed or focused. Its checked state follows SetCheck (BM_SETCHECK),
// CheckButton (the toolbar check-button message 0x402) and the command
// updates of its id. CResourceImageButton owns its picture, loaded from a
// plain bitmap resource. A click, or Space or Return while the button has
// the focus, sends a button event with the button's id; a checked button with the focus
// shows the focus mark inside its checked frame.

#include "widgets/ImageButtonState.h"
#include "platform/Resource.h"

#include <wx/bitmap.h>
#include "widgets/ui/DrawnWindow.h"

namespace talvorn {

class CImageButton : public CDrawnWindow {
public:
    CImageButton(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    // The picture (not owned) and the colour that shows the background.
    const wxBitmap* m_source = nullptr;
    wxColour m_transparent{255, 0, 255};

    void SetDrawChecked(bool on) { m_state.m_drawChecked = on; }
    bool GetDrawChecked() const { return m_state.m_drawChecked; }
    void SetCheck(int check);
    void CheckButton(long value);
    bool IsChecked() const { return m_state.IsChecked(); }
    // Resizes the button to the rectangle's size (without moving it) unless
    // the rectangle is the current one.
    void SetImageRect(const CRect& rect);
    const CRect& GetImageRect() const { return m_state.ImageRect(); }
    // The button's state bits (pushed, focus).
    unsigned GetButtonState() const;

    void Render(wxDC& dc, const wxSize& size) override;

    // Space or Return without modifiers: the keys that press a focused
    // button. A window whose accelerators take these keys first presses its
    // focused button itself (SendClick).
    static bool PressesButton(const wxKeyEvent& event);
    // Sends the button event with the button's id.
    void SendClick();

protected:
    void DoUpdateWindowUI(wxUpdateUIEvent& event) override;
    // The picture over the cleared background, before the state's frame;
    // by default the image rectangle of the source, keyed on the colour.
    virtual void DrawImage(wxDC& dc);

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    CImageButtonState m_state;
    bool m_pushed = false;
};

class CResourceImageButton : public CImageButton {
public:
    CResourceImageButton(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize);

    // Loads plain bitmap resource id as the picture (magenta transparent) and
    // takes its size; a missing resource leaves an empty picture of 0 x 0.
    void LoadImage(uint32_t bitmapId, const CResourceChain& chain = CResourceChain::Program());

private:
    wxBitmap m_bitmap;
};

} // namespace talvorn
