#pragma once
// Whether a modal window of the program is on screen: a dialog run modally,
// the program's own or one of the toolkit's message boxes (which run a loop
// of the toolkit's, unseen by wx). Work that would take the ground from under
// such a dialog (closing the main window) waits until none is left, or has
// them cancelled first (the end of the session).

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <vector>

namespace talvorn {

bool IsModalWindowOpen();

// Keeps the modal dialogs in the order they were opened while it is
// registered, so that they can be cancelled, innermost first: each one's loop
// runs inside the loop of the dialog opened before it, and only the innermost
// may end without taking the ground from under another.
class CModalDialogCanceller final : public wxModalDialogHook {
public:
    CModalDialogCanceller() { Register(); }
    ~CModalDialogCanceller() override { Unregister(); }
    CModalDialogCanceller(const CModalDialogCanceller&) = delete;
    CModalDialogCanceller& operator=(const CModalDialogCanceller&) = delete;

    // Cancels the innermost modal dialog as its Cancel button (or Escape)
    // would, ending it with Cancel where it stays open; a message box of the
    // toolkit's gets the answer Cancel. False when no modal dialog runs.
    bool CancelInnermost();

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<wxWeakRef<wxDialog>> m_open;
};

} // namespace talvorn
