#pragma once
// The coach's text with two command buttons over a result bar (template 203,
// caption "Coach"): the training session's result with Yes and No and, as
// CTacticsTrainingDialog, the feedback on a tactics answer with the
// question's hints and solution. The text is the only comment at the start of
// the dialog's own game, drawn by a notation window. A button whose record
// ends the dialog ends it with the record's command; another sends the
// command to the dialog.

#include "core/chess/Game.h"
#include "dialogs/TutorDialogForm.h"
#include "engineplay/PlayPrompt.h"
#include "platform/Resource.h"
#include "widgets/ui/SmallDialog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CAutoBoldButton;
class CGameNotifier;
class CNotationWindow;
class CResultBar;

inline constexpr uint32_t kGenericTutorTemplate = 203;
inline constexpr uint32_t kCoachPicture = 193;

enum GenericTutorControl : int {
    kTutorPictureStatic = 1179,
    kTutorTextView = 1184,
    kTutorFirstButton = 1185,
    kTutorSecondButton = 1186,
    kTutorResultBar = 1194,
};

// The caption of the "Solution" button (the string of its command's number
// holds the time-control page's message).
inline constexpr unsigned kStringSolution = 257;

class CGenericTutorDialog : public CSmallDialog {
public:
    // The text with Yes and No over the score's segments.
    CGenericTutorDialog(wxWindow* parent, const std::wstring& text, const std::vector<CScorePart>& score = {},
                        const CResourceChain& chain = CResourceChain::Program());
    ~CGenericTutorDialog() override;

    // Runs the dialog; the command of the button that ended it (kTutorYesCommand
    // or kTutorNoCommand), none when it was closed or escaped.
    std::optional<int> Ask();

    const std::wstring& GetText() const { return Form().GetText(); }
    CResultBar* GetResultBar() const { return m_resultBar; }
    // The button of record 0 or 1.
    CAutoBoldButton* GetButton(int index) const { return m_buttonWindows[static_cast<size_t>(index)]; }

    // The press of button 0 or 1.
    virtual void OnCommandButton(int index);

protected:
    CGenericTutorDialog(wxWindow* parent, const CResourceChain& chain, std::unique_ptr<CGenericTutorForm> form);
    // The compact rows (CCoachRows): the text lowered to a line at least
    // (it scrolls), the result bar giving way.
    bool FitInto(const wxSize& room) override;
    CGenericTutorForm& Form() const { return *m_form; }
    // Shows the form's text and both records on the windows.
    void ShowForm();
    void ShowScore(const std::vector<CScorePart>& score);

private:
    void ShowText(const std::wstring& text);
    void ShowButton(int index);
    void OnCommand(wxCommandEvent& event);

    const CResourceChain& m_chain;
    std::unique_ptr<CGenericTutorForm> m_form;
    CGame m_textGame;
    std::unique_ptr<CGameNotifier> m_textNotifier;
    CNotationWindow* m_textView = nullptr;
    CResultBar* m_resultBar = nullptr;
    CAutoBoldButton* m_buttonWindows[2] = {nullptr, nullptr};
    int m_designWidth = 0;
};

class CTacticsTrainingDialog : public CGenericTutorDialog {
public:
    // The request's text and question at the hints already seen, its hint
    // opened and its command on the second button; "Solution" ends the
    // dialog unless the question is a choice, whose solution the dialog shows.
    CTacticsTrainingDialog(wxWindow* parent, const CTacticsDialogRequest& request, int hintLevel,
                           const CResourceChain& chain = CResourceChain::Program());

    // Runs the dialog; after OK or "Solution" the command (none for OK), none
    // when it was closed otherwise.
    std::optional<CTacticsAnswer> Ask();

    // The question with the hint level the user reached, however the dialog
    // was closed.
    const CTrainingQuestion& GetQuestion() const { return Tactics().GetQuestion(); }

private:
    CTacticsTrainingForm& Tactics() const { return static_cast<CTacticsTrainingForm&>(Form()); }
};

} // namespace talvorn
