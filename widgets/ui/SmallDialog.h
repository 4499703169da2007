#pragma once
// The base of the program's small pop-up dialogs: after its controls are
// made it places itself centred over its owner, or without a visible owner in
// the screen's work area above the input panel, keeping its size, or beside
// an area it must leave visible; it places itself again when the display
// changes.

#include "platform/LayoutRules.h"
#include "platform/Resource.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/dialog.h>

#include <functional>

namespace talvorn {

class CSmallDialog : public wxDialog {
public:
    CSmallDialog(wxWindow* parent, const wxString& title, long style = wxDEFAULT_DIALOG_STYLE);

    // Takes the caption and makes the controls of template `templateId`;
    // false (with a line on standard error) when it is missing.
    bool CreateControls(const CResourceChain& chain, uint32_t templateId, const CControlBindings& bindings);
    // Ends a modal run with the code; a dialog shown without a modal run
    // (under a test's modal hook) only keeps the code and hides.
    void EndDialog(int code);

    // The help topic F1 opens (Move Action and Select Line bind their own).
    void SetHelpTopic(const wchar_t* topic);

    // Places the dialog over the window (the parent when null).
    void CenterOverWindow(wxWindow* centre = nullptr);

    // The placement CenterOverWindow computes from (tests look at it).
    CDialogPlacement MakePlacement(wxWindow* centre) const;

    // What the dialog must leave visible, in screen coordinates (the board
    // the coach talks about); asked each time the dialog is placed, an empty
    // rectangle asks nothing. The dialog then goes beside it; where it would
    // cover it, it is arranged anew (FitInto) for the largest room beside it
    // that it fits in whole, else for the widest room beside it.
    void SetKeepVisible(std::function<wxRect()> area) { m_keepVisible = std::move(area); }

protected:
    // Arranges the dialog so that its window (frame included) fits `room` as
    // far as it can; whether it fits. The default arranges nothing and fits
    // only a room as large as the dialog.
    virtual bool FitInto(const wxSize& room);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnDisplayChanged(wxDisplayChangedEvent& event);
    void OnCharHook(wxKeyEvent& event);

private:
    std::function<wxRect()> m_keepVisible;
};

} // namespace talvorn
