#pragma once
// Real keys (the display's keyboard, through XTest) as the toolkit handles
// them: a test presses a key and waits until its release has reached a
// window before it looks at what the key did.

#include "platform/ui/testing/GuiTest.h"

#include <wx/app.h>

#include <gtk/gtk.h>

#include <chrono>
#include <functional>

namespace talvorn::testing {

// Counts the key releases the toolkit has handed to a window (the frame or an
// open menu): each is emitted to the window and on to the widgets inside it,
// and counted once.
class CHandledKeys {
public:
    CHandledKeys()
        : m_signal(g_signal_lookup("key-release-event", GTK_TYPE_WIDGET)),
          m_hook(g_signal_add_emission_hook(m_signal, 0, &CHandledKeys::Seen, this, nullptr))
    { }
    ~CHandledKeys() { g_signal_remove_emission_hook(m_signal, m_hook); }
    CHandledKeys(const CHandledKeys&) = delete;
    CHandledKeys& operator=(const CHandledKeys&) = delete;
    int Released() const { return m_released; }

private:
    static gboolean Seen(GSignalInvocationHint*, guint count, const GValue* values, gpointer self)
    {
        auto& keys = *static_cast<CHandledKeys*>(self);
        const auto* event = count > 1 ? static_cast<const GdkEventKey*>(g_value_get_boxed(&values[1])) : nullptr;
        if (event != nullptr && (event->time != keys.m_lastTime || event->hardware_keycode != keys.m_lastKey)) {
            keys.m_lastTime = event->time;
            keys.m_lastKey = event->hardware_keycode;
            ++keys.m_released;
        }
        return TRUE;
    }
    guint m_signal;
    gulong m_hook;
    int m_released = 0;
    guint32 m_lastTime = 0;
    guint16 m_lastKey = 0;
};

// Waits until the condition holds, running the toolkit's own events too (a
// menu's, a key's): a yield runs them in an event loop of its own when none
// runs.
inline bool UntilToolkitHas(const std::function<bool()>& condition,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return PumpUntil(
        [&] {
            wxYield();
            return condition();
        },
        timeout);
}

} // namespace talvorn::testing
