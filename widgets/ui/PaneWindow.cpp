#include "widgets/ui/PaneWindow.h"

#include <algorithm>

namespace talvorn {

CPaneWindow::CPaneWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                         const wxString& name)
    : CDrawnWindow(parent, id, position, size, style, name)
{
    Bind(wxEVT_DESTROY, &CPaneWindow::OnDestroyEvent, this);
}

CPaneWindow::~CPaneWindow()
{
    // wxWindow's own destructor sends the destroy event again for a window
    // deleted directly; by then this part is gone and must not be reached.
    Unbind(wxEVT_DESTROY, &CPaneWindow::OnDestroyEvent, this);
    EndSubscriptions();
}

void CPaneWindow::Hold(CSubscription subscription, HeldFor document)
{
    if (subscription.IsActive()) m_subscriptions.emplace_back(document, std::move(subscription));
}

void CPaneWindow::EndSubscriptions()
{
    // One at a time from the back: an ending action may hand in or end others.
    while (!m_subscriptions.empty()) {
        CSubscription last = std::move(m_subscriptions.back().second);
        m_subscriptions.pop_back();
        last.End();
    }
}

void CPaneWindow::EndSubscriptions(HeldFor document)
{
    // Searched again after each end: an ending action may hand in or end others.
    for (;;) {
        const auto held = std::find_if(m_subscriptions.rbegin(), m_subscriptions.rend(),
                                       [document](const auto& entry) { return entry.first == document; });
        if (held == m_subscriptions.rend()) return;
        CSubscription last = std::move(held->second);
        m_subscriptions.erase(std::next(held).base());
        last.End();
    }
}

void CPaneWindow::OnDestroyEvent(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == this) EndSubscriptions();
}

} // namespace talvorn
