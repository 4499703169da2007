/*
 * Runs a button that draws part of a bitmap and reports presses. Input handlers and setters change
 * m_pushed or m_state and ask for a repaint; Render then turns the state bits into a frame. Mouse
 * and keyboard presses both end in SendClick, which sends the event. The base class draws through
 * m_source, which the resource button points at its own bitmap.
 */
#include "widgets/ui/ImageButton.h"

#include "platform/ui/ResourcesWx.h"

#include <wx/dc.h>
#include <wx/renderer.h>

namespace talvorn {

CImageButton::CImageButton(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CDrawnWindow(parent, id, position, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE)
{
    Bind(wxEVT_LEFT_DOWN, &CImageButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CImageButton::OnLeftUp, this);
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        // Released outside: no click.
        if (m_pushed) {
            // Coming back with the mouse button still down does not press it again, as only
            // OnLeftDown sets the flag.
            m_pushed = false;
            Refresh();
        }
        event.Skip();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (PressesButton(event))
            SendClick();
        else
            event.Skip();
    });
}

bool CImageButton::PressesButton(const wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_SPACE:
    case WXK_RETURN:
    // GetModifiers covers Shift, Ctrl and Alt, so Shift+Space is left to the default handling.
    case WXK_NUMPAD_ENTER: return event.GetModifiers() == wxMOD_NONE;
    default: return false;
    }
}

void CImageButton::SetCheck(int check)
{
    m_state.SetCheck(check);
    Refresh();
}

void CImageButton::CheckButton(long value)
{
    m_state.CheckButton(value);
    Refresh();
}

void CImageButton::SetImageRect(const CRect& rect)
{
    if (!m_state.SetImageRect(rect)) return;
    // Left and top only choose the part of the picture; a rectangle from (40, 0) to (60, 20) makes
    // a button of 20 x 20.
    const wxSize size(rect.Width(), rect.Height());
    SetMinSize(size);
    SetSize(size);
}

unsigned CImageButton::GetButtonState() const { return (m_pushed ? BST_PUSHED : 0u) | (HasFocus() ? BST_FOCUS : 0u); }

// GetSetChecked is true only if the update handler called Check, so an update that only enables or
// disables leaves the checked state alone.
void CImageButton::DoUpdateWindowUI(wxUpdateUIEvent& event)
{
    wxWindow::DoUpdateWindowUI(event);
    // The command update checks the button as the toolbar check message does.
    if (event.GetSetChecked()) CheckButton(event.GetChecked() ? 1 : 0);
}

void CImageButton::Render(wxDC& dc, const wxSize&)
{
    dc.SetBackground(wxBrush(GetParent() != nullptr ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    if (m_source == nullptr || !m_source->IsOk()) return;
    DrawImage(dc);
    const CRect& rect = m_state.ImageRect();
    switch (m_state.Frame(GetButtonState())) {
    case ImageButtonFrame::Checked:
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, rect.Width(), rect.Height());
        // The focus mark lies 2 pixels inside the frame: a 20 x 20 button gets a 16 x 16 mark at
        // (2, 2).
        if (HasFocus())
            wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(2, 2, rect.Width() - 4, rect.Height() - 4));
        break;
    case ImageButtonFrame::Focus:
        wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(0, 0, rect.Width(), rect.Height()));
        break;
    case ImageButtonFrame::None: break;
    }
}

void CImageButton::DrawImage(wxDC& dc)
{
    const CRect& rect = m_state.ImageRect();
    // GetSubBitmap needs a rectangle within the bitmap. A part from x = 30 to 50 of a picture 40
    // wide is cut to 10 pixels.
    const wxRect part = wxRect(rect.left, rect.top, rect.Width(), rect.Height())
                            .Intersect(wxRect(0, 0, m_source->GetWidth(), m_source->GetHeight()));
    if (part.IsEmpty()) return;
    wxImage image = m_source->GetSubBitmap(part).ConvertToImage();
    image.SetMaskColour(m_transparent.Red(), m_transparent.Green(), m_transparent.Blue());
    dc.DrawBitmap(wxBitmap(image), 0, 0, true);
}

void CImageButton::OnLeftDown(wxMouseEvent& event)
{
    m_pushed = true;
    Refresh();
    // Skipping keeps the default handling of a left press, which gives the window the focus.
    event.Skip();
}

void CImageButton::OnLeftUp(wxMouseEvent& event)
{
    // A release without a press held here, such as after the pointer left, sends nothing.
    if (!m_pushed) return;
    m_pushed = false;
    Refresh();
    // The click goes out last, so its handler already sees the button released.
    if (GetClientRect().Contains(event.GetPosition())) SendClick();
}

void CImageButton::SendClick()
{
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

CResourceImageButton::CResourceImageButton(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CImageButton(parent, id, position, size)
{ }

void CResourceImageButton::LoadImage(uint32_t bitmapId, const CResourceChain& chain)
{
    const wxImage image = LoadBitmapResource(chain, bitmapId);
    m_bitmap = image.IsOk() ? wxBitmap(image) : wxBitmap();
    m_transparent = wxColour(255, 0, 255);
    m_source = &m_bitmap;
    SetImageRect(m_bitmap.IsOk() ? CRect{0, 0, m_bitmap.GetWidth(), m_bitmap.GetHeight()} : CRect{});
    // SetImageRect does nothing when the new picture has the old size, so the repaint is asked for
    // here.
    Refresh();
}

} // namespace talvorn
