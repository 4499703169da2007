/*
 * Each refresh makes a short-lived CStatusPaneCmdUI, lets the current message or UpdatePane fill
 * it, and writes the pane when that object is destroyed at the end of RefreshPane. Idle events,
 * ShowMessage and the timer that ends a message go through this one path, with m_message deciding
 * whose text wins.
 */
#include "widgets/ui/SimpleStatusBar.h"

#include "widgets/ui/DerivedFont.h"

namespace talvorn {

namespace {

// The pane's command update: its text shows while it is enabled.
class CStatusPaneCmdUI : public CCmdUI {
public:
    explicit CStatusPaneCmdUI(wxStatusBar& bar) : m_bar(bar) { m_nID = kStatusPaneId; }
    ~CStatusPaneCmdUI() override
    {
        const wxString shown = m_enabled ? m_text : wxString();
        // Refreshes come whenever the program falls idle; unchanged text is not set again, which
        // spares needless repaints.
        if (m_bar.GetStatusText() != shown) m_bar.SetStatusText(shown);
    }

    void Enable(bool on = true) override { m_enabled = on; }
    void SetText(const std::wstring& text) override { m_text = text; }

private:
    wxStatusBar& m_bar;
    bool m_enabled = true;
    wxString m_text;
};

} // namespace

CSimpleStatusBar::CSimpleStatusBar(wxWindow* parent, wxWindowID id)
    : wxStatusBar(parent, id, wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END)
{
    SetFieldsCount(1);
    const int styles[] = {wxSB_FLAT};
    SetStatusStyles(1, styles);
    if (wxFont smaller; CreateDerivedFont(smaller, this, FontMakeSmaller)) SetFont(smaller);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        RefreshPane();
        event.Skip();
    });
    m_messageTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        m_message.clear();
        RefreshPane();
    });
}

void CSimpleStatusBar::UpdatePane(CCmdUI& ui) { ui.Enable(false); }

void CSimpleStatusBar::RefreshPane()
{
    CStatusPaneCmdUI ui(*this);
    if (!m_message.empty()) {
        ui.SetText(m_message);
        return;
    }
    UpdatePane(ui);
}

void CSimpleStatusBar::ShowMessage(const std::wstring& text, int milliseconds)
{
    m_message = text;
    // Starting a running timer restarts it: a 4000 ms message followed 3000 ms later by another of
    // 4000 ms clears at 7000 ms.
    m_messageTimer.StartOnce(milliseconds);
    RefreshPane();
}

} // namespace talvorn
