/*
 * Puts a yes-or-no question about a move to the user and returns the choice together with the
 * state of a check box. The constructor creates the controls and the event handlers; Ask() then
 * runs the dialog modally. The button and close handlers call StoreControls() before EndDialog(),
 * so m_bCoachWatching is current when Ask() reads it. FitInto() rearranges the same controls for a
 * limited room, wrapping afresh from m_text and m_boxLabel because the labels on screen may
 * already be broken into lines.
 */
#include "dialogs/ui/TutorDialog.h"

#include "dialogs/PlayDialogTexts.h"
#include "dialogs/ui/CoachRows.h"
#include "dialogs/ui/GenericTutorDialog.h"
#include "platform/ui/ResourcesWx.h"
#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/LayoutHelpers.h"
#include "platform/ScreenMetrics.h"
#include "widgets/ui/TextWrapWx.h"

#include <wx/arrstr.h>
#include <wx/checkbox.h>
#include <wx/renderer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <utility>

namespace talvorn {

namespace {

// The width of a text's widest line in a window's font.
int WidestLine(const wxString& text, const wxWindow& window)
{
    int widest = 0;
    // The '\0' turns off wxSplit's escape character, so a backslash in the text stays an ordinary
    // character. An empty text gives 0.
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        widest = std::max(widest, window.GetTextExtent(line).x);
    return widest;
}

} // namespace

CTutorDialog::CTutorDialog(wxWindow* parent, const CMoveNode& move, int ply, const CResourceChain& chain)
    : CSmallDialog(parent, wxString(), wxCAPTION | wxCLOSE_BOX), m_nPly(ply)
{
    SetHelpTopic(L"TACTICS_BLUNDER_ALERT");
    // The dialog keeps its own copy of the move and builds the remark from that.
    m_move.AssignWithVariations(move);
    CControlBindings bindings;
    bindings.Bind(kTutorPictureStatic, [&chain](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        const wxImage image = LoadBitmapResource(chain, kCoachPicture);
        return new wxStaticBitmap(&owner, item.m_id, image.IsOk() ? wxBitmap(image) : wxBitmap(), rect.GetPosition(),
                                  rect.GetSize());
    });
    // The template's OK (1) and "Ignore" (2) become the dialog's OK and Cancel.
    for (const auto& [templateId, windowId] : {std::pair{1, wxID_OK}, std::pair{2, wxID_CANCEL}})
        bindings.Bind(static_cast<uint16_t>(templateId),
                      [windowId](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) -> wxWindow* {
                          // Uses windowId, not item.m_id: the FindWindow() calls, the button
                          // handler and the affirmative and escape ids all rely on the wx ids.
                          return new CAutoBoldButton(&owner, windowId, wxString(item.m_text), rect.GetPosition(),
                                                     rect.GetSize());
                      });
    CreateControls(chain, kTutorDialogTemplate, bindings);
    // Taken before the children are snapped and before any rearranging; FitInto() hands it on as
    // the original width.
    m_designWidth = GetClientSize().x;
    SetTitle(wxString(PlayDialogText(chain, kStringCoach)));
    m_text = CoachRemarkText(chain, m_move, ply);
    if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(kTutorTextStatic))) {
        wxFont larger;
        // If no larger font can be made, the text keeps the one it has.
        if (CreateDerivedFont(larger, text, FontMakeLarger)) text->SetFont(larger);
        text->SetLabel(wxString(m_text));
    }
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(kCoachWatchingCheckBox))) box->SetValue(m_bCoachWatching != 0);
    SnapChildWindowsToGrid(*this);
    SetAffirmativeId(wxID_OK);
    SetEscapeId(wxID_CANCEL);
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->SetFocus();

    // Keys that were already queued when the dialog came up arrive before
    // the first idle time after it is shown; they were meant for the board.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // A key event that is not skipped goes no further, so neither the focused button nor the
        // Escape handling sees it.
        if (m_acceptKeys) event.Skip();
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        m_acceptKeys = false;
        // Runs later from the event loop, not within the show event. IsShown() is asked again at
        // that point, so a dialog hidden in the meantime keeps refusing keys.
        if (event.IsShown()) CallAfter([this] { m_acceptKeys = IsShown(); });
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (event.GetId() != wxID_OK && event.GetId() != wxID_CANCEL) {
            event.Skip();
            return;
        }
        // Must come before EndDialog(), since Ask() reads the stored value once ShowModal()
        // returns.
        StoreControls();
        EndDialog(event.GetId());
    });
    // Ends with the same code as the Cancel button, so Ask() reports takeBack as false.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        StoreControls();
        EndDialog(wxID_CANCEL);
    });
}

CCoachRemarkAnswer CTutorDialog::Ask()
{
    CCoachRemarkAnswer answer;
    answer.takeBack = ShowModal() == wxID_OK;
    answer.coachWatching = m_bCoachWatching != 0;
    return answer;
}

bool CTutorDialog::FitInto(const wxSize& room)
{
    auto* text = dynamic_cast<wxStaticText*>(FindWindow(kTutorTextStatic));
    if (text == nullptr) return CSmallDialog::FitInto(room);
    CCoachRows rows;
    rows.m_picture = FindWindow(kTutorPictureStatic);
    rows.m_text = text;
    // Measuring also changes the control: the text stays wrapped to the width asked for last. The
    // line breaks always start from m_text, so trying several widths does not add up breaks.
    rows.m_textSize = [this, text](int width) {
        // Words whole: a word wider than the room tells that it is too narrow.
        const wxString lines = WrapWordsToWidth(wxString(m_text), *text, width);
        // SetLabelText() shows an "&" as it is instead of taking it for a mnemonic.
        text->SetLabelText(lines);
        return wxSize(WidestLine(lines, *text), text->GetBestSize().y);
    };
    rows.m_middle = FindWindow(kCoachWatchingCheckBox);
    if (auto* box = dynamic_cast<wxCheckBox*>(rows.m_middle)) {
        // Beside the board on a narrow screen the box's label takes two lines.
        if (m_boxLabel.empty()) m_boxLabel = box->GetLabel().ToStdWstring();
        const wxString label(m_boxLabel);
        box->SetLabel(label);
        const int indicator = wxRendererNative::Get().GetCheckBoxSize(box).x + ScaleX(6);
        rows.m_middleSize = [box, label, indicator](int width) {
            // Only the room beside the indicator is left for words: with an indicator of 22 and a
            // width of 200 the label wraps at 178, and a widest line of 150 is reported as 172.
            const wxString lines = WrapWordsToWidth(label, *box, width - indicator);
            box->SetLabel(lines);
            return wxSize(indicator + WidestLine(lines, *box), box->GetBestSize().y);
        };
    }
    rows.m_buttons[0] = FindWindow(wxID_OK);
    rows.m_buttons[1] = FindWindow(wxID_CANCEL);
    // Takes the frame off the room, as the rows are arranged in client coordinates: a 400x300
    // window with a 390x270 client area turns a room of 800x480 into 790x450.
    const wxSize client = room - (GetSize() - GetClientSize());
    // A second attempt makes sense only if the font can still change. The text then keeps the
    // dialog's font, so a later call that fails stops at the comparison below.
    if (ArrangeCoachRows(*this, rows, client, m_designWidth)) return true;
    // Too low for the enlarged text: in the dialog's own font.
    if (text->GetFont() == GetFont()) return false;
    text->SetFont(GetFont());
    return ArrangeCoachRows(*this, rows, client, m_designWidth);
}

void CTutorDialog::StoreControls()
{
    // Without the box the member keeps its value, which starts as 1.
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(kCoachWatchingCheckBox))) m_bCoachWatching = box->GetValue();
}

} // namespace talvorn
