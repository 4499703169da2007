#pragma once
// A flicker-free text window: it paints through the pane base's back buffer
// (no erase), and its virtual Draw paints the whole window, so windows that
// show their own content (the header line, the information panel) replace
// Draw only. The default draws the window text word-wrapped on the window
// colour, half an average character in from the left, aligned by the static
// style (SS_CENTER, SS_RIGHT, SS_CENTERIMAGE for vertical centring), a line
// or word that does not fit ending with an ellipsis.

#include "widgets/ui/PaneWindow.h"

#include <cstdint>
#include <vector>

namespace talvorn {

// The control id of a CStaticEx.
inline constexpr unsigned kStaticExId = 0xFFFF;

class CStaticEx : public CPaneWindow {
public:
    // Windows built on it may take an id of their own; by default 0xFFFF.
    CStaticEx(wxWindow* parent, const wxString& text = wxString(), uint32_t staticStyle = 0,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
              wxWindowID id = wxID_NONE);

    void SetLabel(const wxString& text) override;
    uint32_t GetStaticStyle() const { return m_staticStyle; }
    // A strip along the right edge that the text keeps clear of (a button
    // lying over the control's corner).
    void SetRightInset(int inset);
    int GetRightInset() const { return m_rightInset; }
    void SetStaticStyle(uint32_t style);

    // The height of the word-wrapped text at the width plus a margin.
    virtual int CalcTextHeight(int width) const;

    void Render(wxDC& dc, const wxSize& size) override;
    virtual void Draw(wxDC& dc, const wxSize& size);
    // The lines the default drawing shows at the size, wrapped and cut.
    std::vector<wxString> ShownLines(wxDC& dc, const wxSize& size) const;

private:
    uint32_t m_staticStyle;
    int m_rightInset = 0;
};

} // namespace talvorn
