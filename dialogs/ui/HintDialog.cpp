/*
 * Waits in a modal dialog until a hint request is answered, fails or is cancelled. The timer, the
 * Cancel button and the close box do not end the dialog themselves: they tell the request, whose
 * end handler stops the timer and ends the modal loop. That handler must therefore be set before
 * the request starts. RunHintDialog takes the outcome from the request and not from the modal
 * result.
 */
#include "dialogs/ui/HintDialog.h"

#include "widgets/ui/MessageBox.h"
#include "dialogs/PlayDialogTexts.h"
#include "dialogs/ui/GenericTutorDialog.h"
#include "platform/ui/ResourcesWx.h"
#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/LayoutHelpers.h"

#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace talvorn {

CHintDialog::CHintDialog(wxWindow* parent, CAIGameController& owner, int kind, const CResourceChain& chain)
    : CSmallDialog(parent, wxString(), wxCAPTION | wxCLOSE_BOX), m_request(owner, kind), m_timeout(this)
{
    SetHelpTopic(L"HINT_DIALOG");
    CControlBindings bindings;
    bindings.Bind(kTutorPictureStatic, [&chain](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        const wxImage image = LoadBitmapResource(chain, kCoachPicture);
        return new wxStaticBitmap(&owner, item.m_id, image.IsOk() ? wxBitmap(image) : wxBitmap(), rect.GetPosition(),
                                  rect.GetSize());
    });
    // The template's Cancel (2) is the dialog's Cancel.
    bindings.Bind(2, [](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) -> wxWindow* {
        // The button gets wxID_CANCEL in place of the template's 2, the id that both the escape
        // key and the button handler below look for.
        return new CAutoBoldButton(&owner, wxID_CANCEL, wxString(item.m_text), rect.GetPosition(), rect.GetSize());
    });
    CreateControls(chain, kHintDialogTemplate, bindings);
    SetTitle(wxString(PlayDialogText(chain, kStringCoach)));
    if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(kHintTextStatic))) {
        wxFont larger;
        if (CreateDerivedFont(larger, text, FontMakeLarger)) text->SetFont(larger);
    }
    SnapChildWindowsToGrid(*this);
    SetEscapeId(wxID_CANCEL);

    m_request.SetEndHandler([this](CHintRequest::Outcome outcome) {
        m_timeout.Stop();
        // An answer ends with OK, a missing answer with wxID_ABORT, and any other outcome with
        // Cancel.
        EndDialog(outcome == CHintRequest::Outcome::Answered       ? wxID_OK
                      : outcome == CHintRequest::Outcome::NoAnswer ? wxID_ABORT
                                                                   : wxID_CANCEL);
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_request.OnTimeout(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (event.GetId() == wxID_CANCEL)
            CancelWait();
        else
            event.Skip();
    });
    // The event is not skipped, so the default closing does not run and the close box takes the
    // same way as Cancel.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CancelWait(); });
    // The request is handled once the event loop runs, that is when the
    // dialog is up.
    m_request.Start();
    // StartOnce counts in milliseconds and fires a single time.
    m_timeout.StartOnce(static_cast<int>(m_request.GetTimeout().count()));
}

CHintDialog::~CHintDialog() { m_timeout.Stop(); }

void CHintDialog::CancelWait() { m_request.Cancel(); }

CHintRequest::Outcome RunHintDialog(wxWindow* parent, CAIGameController& owner, int kind, const CResourceChain& chain)
{
    CHintDialog dialog(parent, owner, kind, chain);
    // A wait that ended before the modal loop began has nothing to show.
    if (dialog.Request().GetOutcome() == CHintRequest::Outcome::Waiting) dialog.ShowModal();
    // Read from the request, so it holds whether or not the modal loop ran.
    const CHintRequest::Outcome outcome = dialog.Request().GetOutcome();
    // Only a missing answer is reported; a user who cancelled knows why the wait ended.
    if (outcome == CHintRequest::Outcome::NoAnswer) {
        ShowMessageBox(wxString(PlayDialogText(chain, kStringNoHintAnswer)),
                       wxString(PlayDialogText(chain, kStringCoach)), wxOK | wxICON_INFORMATION, parent);
    }
    return outcome;
}

} // namespace talvorn
