/*
 * Shows a message through the status bar it is given, or else in a label made on first use and
 * kept for later messages. A one-shot timer hides the label again.
 */
#include "app/shell/StatusWord.h"

#include "platform/ScreenMetrics.h"
#include "widgets/ui/SimpleStatusBar.h"

#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

CStatusWord::CStatusWord(wxWindow& frame) : m_frame(frame)
{
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_label != nullptr) m_label->Hide();
    });
}

void CStatusWord::Show(const std::wstring& text, CSimpleStatusBar* bar)
{
    if (bar != nullptr) {
        // A label left from an earlier call would otherwise stand beside the bar's newer message.
        if (m_label != nullptr) m_label->Hide();
        bar->ShowMessage(text, kShownMs);
        return;
    }
    if (m_label == nullptr) {
        // The frame, as parent, deletes the label, so this class only borrows the pointer.
        m_label = new wxStaticText(&m_frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE,
                                   kStatusWordName);
        m_label->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
        m_label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    }
    m_label->SetLabel(wxString(text));
    // Words that do not fit the window's width (a narrow screen) go on
    // more lines.
    const wxSize area = m_frame.GetClientSize();
    const int width = std::max(0, area.x - ScaleX(4));
    if (m_label->GetBestSize().x > width) m_label->Wrap(width);
    // The best size is cached; it must be measured afresh after wrapping, or the height would miss
    // the added lines.
    m_label->InvalidateBestSize();
    const wxSize size = m_label->GetBestSize();
    m_label->SetSize(ScaleX(2), std::max(0, area.y - size.y - ScaleY(2)), std::min(size.x, area.x), size.y);
    m_label->Show();
    m_label->Raise();
    // Starting a running timer restarts it: a second message after 3000 ms still gets its full
    // 4000 ms.
    m_timer.StartOnce(kShownMs);
}

} // namespace talvorn
