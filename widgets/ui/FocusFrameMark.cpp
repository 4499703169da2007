#include "widgets/ui/FocusFrameMark.h"

#include "platform/ScreenMetrics.h"
#include "widgets/ui/DrawnWindow.h"
#include "widgets/ui/ReadableColour.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace talvorn {

namespace {

// One edge: drawn in its background colour, never given the focus, so the
// toolkit's Tab walk passes over it.
class CFocusMarkEdge : public CDrawnWindow {
public:
    explicit CFocusMarkEdge(wxWindow* parent)
        : CDrawnWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, kFocusMarkEdgeName)
    {
        Hide();
    }
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};

} // namespace

CFocusFrameMark::CFocusFrameMark(wxWindow& top, std::vector<wxWindow*> windows) : m_top(top)
{
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(m_windows),
                 [](const wxWindow* window) { return window != nullptr; });
    for (wxWindow*& edge : m_edges) {
        edge = new CFocusMarkEdge(&top);
        edge->SetBackgroundColour(Colour());
    }
    // The toolkit's focus, not wx's: the inner widgets of a native control
    // (a toolbar's buttons) take the focus without telling wx.
    m_focusHandler =
        g_signal_connect_data(m_top.GetHandle(), "set-focus", G_CALLBACK(+[](GtkWindow*, GtkWidget*, gpointer self) {
                                  // After the toolkit's own handler: the focus has moved.
                                  auto* mark = static_cast<CFocusFrameMark*>(self);
                                  if (!mark->m_top.IsBeingDeleted()) mark->Follow();
                              }),
                              this, nullptr, G_CONNECT_AFTER);
    // Tab past the last control leaves the toolkit's focus nowhere for one
    // press, where the keys would go to no pane and no mark would show: the
    // walk comes round to the first control at once.
    m_wrapHandler = g_signal_connect_after(m_top.GetHandle(), "move-focus",
                                           G_CALLBACK(+[](GtkWindow* window, GtkDirectionType direction, gpointer) {
                                               if (gtk_window_get_focus(window) == nullptr)
                                                   gtk_widget_child_focus(GTK_WIDGET(window), direction);
                                           }),
                                           nullptr);
}

CFocusFrameMark::~CFocusFrameMark()
{
    if (m_top.GetHandle() == nullptr) return;
    for (const unsigned long handler : {m_focusHandler, m_wrapHandler})
        if (handler != 0) g_signal_handler_disconnect(m_top.GetHandle(), handler);
}

wxColour CFocusFrameMark::Colour() { return ReadableOn(wxSYS_COLOUR_HIGHLIGHT, wxSYS_COLOUR_WINDOW); }

int CFocusFrameMark::Width() { return ScaleX(2); }

wxWindow* CFocusFrameMark::WindowHoldingFocus() const
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(m_top.GetHandle()));
    if (focus == nullptr) return nullptr;
    for (wxWindow* window : m_windows) {
        GtkWidget* widget = window->GetHandle();
        if (window->IsShown() && widget != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget)))
            return window;
    }
    return nullptr;
}

void CFocusFrameMark::Follow()
{
    m_marked = WindowHoldingFocus();
    Place();
}

void CFocusFrameMark::Place()
{
    if (m_marked == nullptr) {
        for (wxWindow* edge : m_edges)
            edge->Hide();
        return;
    }
    const wxRect around = m_marked->GetRect();
    const int width = std::min({Width(), around.width / 2, around.height / 2});
    const wxRect rects[] = {
        {around.x, around.y, around.width, width},
        {around.x, around.GetBottom() + 1 - width, around.width, width},
        {around.x, around.y, width, around.height},
        {around.GetRight() + 1 - width, around.y, width, around.height},
    };
    const wxColour colour = Colour();
    for (size_t i = 0; i < m_edges.size(); ++i) {
        wxWindow* edge = m_edges[i];
        edge->SetBackgroundColour(colour);
        edge->SetSize(rects[i]);
        edge->Show(width > 0);
        edge->Raise();
        edge->Refresh(false);
    }
}

} // namespace talvorn
