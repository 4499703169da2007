#pragma once
// What a window lays out to its width (a tree's names broken into lines) is
// measured at the width it is drawn at. A new window passes through sizes
// the toolkit reports for a moment before the window manager sizes it (4 x 26
// pixels): what was measured at such a width is measured again at the real
// one before the window is drawn there.

#include <wx/window.h>

#include <functional>
#include <memory>

namespace talvorn {

class CWidthMeasure {
public:
    // `measure` gets the window's client width; it runs after each change of
    // that width (once the change is handled) and before a paint at a width
    // it has not measured.
    CWidthMeasure(wxWindow& window, std::function<void(int width)> measure);
    // Measures at the window's width now (its contents changed).
    void MeasureAgain();

private:
    struct State {
        wxWindow* m_window = nullptr;
        std::function<void(int)> m_measure;
        int m_measuredWidth = 0;
        void MeasureIfChanged();
    };
    // Shared with the window's handlers.
    std::shared_ptr<State> m_state;
};

} // namespace talvorn
