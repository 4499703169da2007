#pragma once
// The coach thinking about a hint or the opponent's threat (template 206,
// caption "Coach", "Let me think a moment..."). The request goes out once the
// dialog is up; the answer is handed to the game controller, which marks the
// move on the board, and the dialog ends with OK. Cancel, Escape and the
// close box end the wait; a request that cannot be answered ends it too, and
// RunHintDialog then tells the user that no answer came.

#include "dialogs/HintRequest.h"
#include "platform/Resource.h"
#include "widgets/ui/SmallDialog.h"

#include <wx/timer.h>

namespace talvorn {

class CAIGameController;

inline constexpr uint32_t kHintDialogTemplate = 206;
inline constexpr int kHintTextStatic = 1177;
// "No answer came ..." after a wait that ended without one.
inline constexpr unsigned kStringNoHintAnswer = 258;

class CHintDialog : public CSmallDialog {
public:
    // `kind` is IEngineMoveReceiver::kHint or kThreat.
    CHintDialog(wxWindow* parent, CAIGameController& owner, int kind,
                const CResourceChain& chain = CResourceChain::Program());
    ~CHintDialog() override;

    CHintRequest& Request() { return m_request; }
    // Ends the wait as the Cancel button does.
    void CancelWait();

private:
    CHintRequest m_request;
    wxTimer m_timeout;
};

// Runs the dialog modally; when the wait ended without an answer the user is
// told so. Returns how the wait ended.
CHintRequest::Outcome RunHintDialog(wxWindow* parent, CAIGameController& owner, int kind,
                                    const CResourceChain& chain = CResourceChain::Program());

} // namespace talvorn
