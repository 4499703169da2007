#pragma once
// "Key Assignment" (template 1200, toolbar 1230): the shortcuts of one
// command. A key pressed in the key edit is captured; "Add hotkey" adds it
// (message 3120 when the command has it, question 3121 when another command
// of the list dialog's table has it: Yes moves it at once), "Remove hotkey"
// removes the selected one. OK gives the edited command back. The "Use
// Hardware Keys" switch is stored whenever the dialog closes.

#include "dialogs/HotKeyEditorModel.h"
#include "dialogs/ui/HotKeyEditorControls.h"
#include "widgets/ui/HeaderDialog.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <optional>

namespace talvorn {

class CHotKeyEditorDialog : public CHeaderDialog {
public:
    static constexpr uint32_t kTemplateId = 1200;

    CHotKeyEditorDialog(wxWindow* parent, const CHotKeyCommand& command, CHotKeyCommandTable* table,
                        CSettingsStore& settings, const CResourceChain& chain = CResourceChain::Program());
    ~CHotKeyEditorDialog() override;

    // The edited command after OK; none after Cancel.
    std::optional<CHotKeyCommand> Ask();

    CHotKeyCommand GetCommand() const { return m_model.Result(); }
    CHotKeyEditorModel& Model() { return m_model; }
    CHotKeyEdit* GetKeyEdit() const { return m_keyEdit; }
    CHotKeyListBox* GetList() const { return m_list; }
    // The message boxes of adding; tests script them.
    void SetQuestions(CHotKeyQuestions questions) { m_questions = std::move(questions); }

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void Add();
    void Remove();
    void LayOut() override;

    CSettingsStore& m_settings;
    CHotKeyEditorModel m_model;
    CHotKeyQuestions m_questions;
    CHotKeyListBox* m_list = nullptr;
    CHotKeyEdit* m_keyEdit = nullptr;
    wxCheckBox* m_allKeys = nullptr;
};

} // namespace talvorn
