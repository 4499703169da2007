/*
 * Answers modal dialogs from a queue of steps, so that a test can go through code that would
 * otherwise wait for a user. The object is a hook for as long as it lives: Enter records the
 * dialog, takes the front step and returns its answer, and the destructor reports the steps left
 * over.
 */
#include "platform/ui/testing/ScriptedDialogs.h"

#include "platform/ui/testing/GuiTest.h"

#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

#include <gtest/gtest.h>

namespace talvorn::testing {

CScriptedDialogs::CScriptedDialogs() { Register(); }

CScriptedDialogs::~CScriptedDialogs()
{
    Unregister();
    for (const Step& step : m_script)
        ADD_FAILURE() << "expected dialog not shown: " << step.m_name;
}

void CScriptedDialogs::Expect(std::string name, Answer answer)
{
    m_script.push_back({std::move(name), std::move(answer)});
}

void CScriptedDialogs::Expect(std::string name, int buttonId)
{
    Expect(std::move(name), [buttonId](wxDialog&) { return buttonId; });
}

int CScriptedDialogs::Enter(wxDialog* dialog)
{
    CShownDialog shown;
    shown.m_title = dialog->GetTitle();
    if (const auto* message = dynamic_cast<const wxMessageDialogBase*>(dialog)) shown.m_message = message->GetMessage();
    if (const auto* rich = dynamic_cast<const wxRichMessageDialog*>(dialog))
        shown.m_checkBoxLabel = rich->GetCheckBoxText();
    m_shown.push_back(shown);
    if (m_script.empty()) {
        ADD_FAILURE() << "dialog beyond the script: " << shown.m_title.ToStdString() << " "
                      << shown.m_message.ToStdString();
        return wxID_CANCEL;
    }
    // The step leaves the queue before its answer runs, so a dialog opened from within the answer
    // meets the next step.
    Step step = std::move(m_script.front());
    m_script.pop_front();
    const int answer = step.m_answer(*dialog);
    if (answer != kRunOnScreen) return answer;
    // wxID_NONE passes the dialog on to the next hook, which is told here to let it through.
    LetNextDialogRun();
    return wxID_NONE;
}

} // namespace talvorn::testing
