#pragma once
// The text item control: a pane that shows flowing text items and small
// pictures (laid out by CTextItemModel), paints them through a back buffer,
// scrolls vertically and reports taps to its model. Derived windows give it
// their own model (the notation's) through the factory.

#include "views/TextItemModel.h"
#include "widgets/ui/PaneWindow.h"

#include <wx/bitmap.h>
#include <wx/font.h>

#include <memory>

namespace talvorn {

// A picture of a text item held as a wx bitmap.
class CBitmapItemImage : public CTextItemImage {
public:
    explicit CBitmapItemImage(wxBitmap bitmap) : m_bitmap(std::move(bitmap)) { }
    CSize GetSize() const override { return {m_bitmap.GetWidth(), m_bitmap.GetHeight()}; }
    const wxBitmap& Bitmap() const { return m_bitmap; }

private:
    wxBitmap m_bitmap;
};

class CTextItemCtrl : public CPaneWindow, public ITextMeasurer, public ITextItemHost {
public:
    // A plain control with the base model.
    CTextItemCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);
    ~CTextItemCtrl() override;

    CTextItemModel& Model() { return *m_model; }
    // Read-only: taps are ignored and the background is the button face.
    void SetReadOnly(bool readOnly);
    // Characters from U+E000 are drawn in this font.
    void SetFigurineFont(const wxFont& font);
    const wxBitmap& BackBuffer() const { return m_buffer; }

    // Copies the back buffer.
    void Render(wxDC& dc, const wxSize& size) override;

protected:
    struct DeferModel { };
    // For a derived window with a model of its own: it calls SetModel and
    // then Start once it is complete.
    CTextItemCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, DeferModel);
    void SetModel(std::unique_ptr<CTextItemModel> model) { m_model = std::move(model); }
    // Lays out and draws everything.
    void Start();

    // ITextMeasurer
    CTextMeasure Measure(std::wstring_view text, int maxWidth, std::vector<int>& positions) override;
    // ITextItemHost
    void DrawArea(const CRect& documentRect) override;
    void InvalidateArea(const CRect& documentRect) override;
    void ScrollBuffer(int delta) override;
    void RecreateBuffer() override;
    void SetScrollInfo(int maximum, int page, int position) override;
    int GetScrollPos() const override;
    void PostScroll(ScrollCode code, int position) override;

private:
    void UpdateSysColours();
    void DrawFragment(wxDC& dc, const CTextFragment& fragment);
    void DrawUnderline(wxDC& dc, const std::wstring& text, const CRect& area, const wxColour& colour);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDouble(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    std::unique_ptr<CTextItemModel> m_model;
    wxBitmap m_buffer;
    wxBitmap m_measureBitmap;
    wxFont m_figurineFont;
    wxColour m_background;
    // The theme's text colour for the background, for plain (black) items.
    wxColour m_plainText;
    wxColour m_highlight;
    wxColour m_highlightText;
    bool m_started = false;
};

} // namespace talvorn
