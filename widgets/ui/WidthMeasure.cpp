/*
 * Runs the measuring function when a size or paint event finds a client width other than the last
 * one measured. The handlers hold the state weakly, so they do nothing once the CWidthMeasure is
 * gone.
 */
#include "widgets/ui/WidthMeasure.h"

namespace talvorn {

CWidthMeasure::CWidthMeasure(wxWindow& window, std::function<void(int width)> measure)
    : m_state(std::make_shared<State>())
{
    m_state->m_window = &window;
    m_state->m_measure = std::move(measure);
    const std::weak_ptr<State> state = m_state;
    window.Bind(wxEVT_SIZE, [state, &window](wxSizeEvent& event) {
        event.Skip();
        // After the window's own handling of the new size.
        window.CallAfter([state] {
            if (const auto alive = state.lock()) alive->MeasureIfChanged();
        });
    });
    window.Bind(wxEVT_PAINT, [state](wxPaintEvent& event) {
        if (const auto alive = state.lock()) alive->MeasureIfChanged();
        event.Skip();
    });
}

void CWidthMeasure::MeasureAgain()
{
    m_state->m_measuredWidth = 0;
    m_state->MeasureIfChanged();
}

void CWidthMeasure::State::MeasureIfChanged()
{
    const int width = m_window->GetClientSize().x;
    if (width <= 0 || width == m_measuredWidth) return;
    // Noted before the call, so an event that the measuring itself causes at this width does not
    // measure again.
    m_measuredWidth = width;
    m_measure(width);
}

} // namespace talvorn
