#pragma once
// The coach's text with two command buttons over a result bar (template 203,
// caption "Coach"): the training controller's messages and, as
// CTacticsTrainingDialog, the feedback on a tactics answer with the
// question's hints and solution. The text is the only comment at the start of
// the dialog's own game, drawn by a notation window. A button whose record
// ends the dialog ends it with the record's command; another sends the
// command to the dialog.

#include "core/chess/Game.h"
#include "dialogs/TutorDialogForm.h"
#include "platform/Resource.h"
#include "widgets/ui/SmallDialog.h"

#include <memory>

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
    CGenericTutorDialog(wxWindow* parent, const CResourceChain& chain = CResourceChain::Program());
    ~CGenericTutorDialog() override;

    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return Form().GetText(); }
    // Sets the record and shows it on its button.
    void SetCommandButton(int index, const CTutorButtonRecord& record);
    void SetTextAndButtons(const std::wstring& text);
    CResultBar* GetResultBar() const { return m_resultBar; }
    // The button of record 0 or 1.
    CAutoBoldButton* GetButton(int index) const { return m_buttonWindows[static_cast<size_t>(index)]; }

    // The press of button 0 or 1.
    virtual void OnCommandButton(int index);

protected:
    CGenericTutorDialog(wxWindow* parent, const CResourceChain& chain, std::unique_ptr<CGenericTutorForm> form);
    CGenericTutorForm& Form() const { return *m_form; }
    // Shows the form's text and both records on the windows.
    void ShowForm();

private:
    void ShowButton(int index);
    void OnCommand(wxCommandEvent& event);

    const CResourceChain& m_chain;
    std::unique_ptr<CGenericTutorForm> m_form;
    CGame m_textGame;
    std::unique_ptr<CGameNotifier> m_textNotifier;
    CNotationWindow* m_textView = nullptr;
    CResultBar* m_resultBar = nullptr;
    CAutoBoldButton* m_buttonWindows[2] = {nullptr, nullptr};
};

class CTacticsTrainingDialog : public CGenericTutorDialog {
public:
    CTacticsTrainingDialog(wxWindow* parent, const CResourceChain& chain = CResourceChain::Program());

    void ShowQuestion(const std::wstring& text, const CTrainingQuestion& question);
    // The question with the hint level the user reached.
    const CTrainingQuestion& GetQuestion() const { return Tactics().GetQuestion(); }
    void SetHintLevel(int level) { Tactics().SetHintLevel(level); }
    void OnShowFirstHint();
    void OnShowSecondHint();

private:
    CTacticsTrainingForm& Tactics() const { return static_cast<CTacticsTrainingForm&>(Form()); }
};

} // namespace talvorn
