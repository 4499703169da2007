#pragma once
// The modal dialogs on screen, the program's and the toolkit's message boxes
// alike (every one passes wx's modal dialog hooks). What must wait until the
// user has answered them all (closing the window at a session's end) asks
// here and is called back once the last one has gone.

#include <wx/modalhook.h>

#include <functional>

namespace talvorn {

class CModalDialogCount : public wxModalDialogHook {
public:
    CModalDialogCount() { Register(); }

    bool AnyOpen() const { return m_open > 0; }
    // Called as the last open dialog goes.
    std::function<void()> m_onLastClosed;

protected:
    int Enter(wxDialog*) override
    {
        ++m_open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (m_open > 0 && --m_open == 0 && m_onLastClosed) m_onLastClosed();
    }

private:
    int m_open = 0;
};

} // namespace talvorn
