#pragma once
// A test's script of the modal dialogs it expects: each expected dialog in
// turn gets its answer (a function of the dialog returning the button id),
// and what every dialog showed is kept for the test to check. A dialog beyond
// the script, or one left unshown when the script ends, fails the test; while
// a script is active it answers before the harness's hook for unexpected
// dialogs.

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace talvorn::testing {

// What a dialog showed: its title, a message dialog's text and check box.
struct CShownDialog {
    wxString m_title;
    wxString m_message;
    wxString m_checkBoxLabel;
};

class CScriptedDialogs : public wxModalDialogHook {
public:
    using Answer = std::function<int(wxDialog&)>;
    // The answer that lets the dialog run on screen, in its own loop, until
    // the test or the program ends it.
    static constexpr int kRunOnScreen = -100;

    CScriptedDialogs();
    ~CScriptedDialogs() override;
    CScriptedDialogs(const CScriptedDialogs&) = delete;
    CScriptedDialogs& operator=(const CScriptedDialogs&) = delete;

    // The next dialog, named for failure messages, is answered by `answer`.
    void Expect(std::string name, Answer answer);
    // The next dialog is closed with the button id.
    void Expect(std::string name, int buttonId);

    const std::vector<CShownDialog>& Shown() const { return m_shown; }
    size_t Pending() const { return m_script.size(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override { }

private:
    struct Step {
        std::string m_name;
        Answer m_answer;
    };
    std::deque<Step> m_script;
    std::vector<CShownDialog> m_shown;
};

} // namespace talvorn::testing
