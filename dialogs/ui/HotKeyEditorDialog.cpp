/*
 * Edits the shortcuts of one command through a model that holds the captured keys, the shortcuts
 * and the selection. The key edit captures straight into the model, Add and Remove change it, and
 * the list is then refilled from it. Ask hands out the model's command. The all-keys flag goes its
 * own way: it is loaded in the constructor and stored in the destructor, whatever the dialog's
 * result.
 */
#include "dialogs/ui/HotKeyEditorDialog.h"

#include "widgets/ui/MessageBox.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/ModalAnswer.h"

#include <wx/msgdlg.h>

namespace talvorn {
namespace {

enum : int {
    kCommandText = 1201,
    kAllKeysBox = 1202,
    kKeyEdit = 1204,
    kKeyList = 1205,
    kHeader = 8000,
};
constexpr uint32_t kToolbarId = 1230;
constexpr uint32_t kToolbarImageId = 1231;

} // namespace

CHotKeyEditorDialog::CHotKeyEditorDialog(wxWindow* parent, const CHotKeyCommand& command, CHotKeyCommandTable* table,
                                         CSettingsStore& settings, const CResourceChain& chain)
    : CHeaderDialog(parent, kTemplateId, L"CUSTOMIZE", chain), m_settings(settings), m_model(command, table, chain)
{
    m_model.LoadAllKeys(settings);
    // The model puts its messages and questions through these two callbacks, so it needs no window
    // of its own. Any reply but Yes counts as no.
    m_questions.notify = [this](const std::wstring& text) {
        ShowMessageBox(wxString(text), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
    };
    m_questions.ask = [this](const std::wstring& text) {
        return ShowMessageBox(wxString(text), GetTitle(), wxYES_NO | wxICON_EXCLAMATION, this) == wxYES;
    };
    OnCommand(ID_ADD_HOTKEY, [this](unsigned) { Add(); });
    OnUpdate(ID_ADD_HOTKEY, [this](CCmdUI& ui) { ui.Enable(m_model.CanAdd()); });
    OnCommand(ID_REMOVE_HOTKEY, [this](unsigned) { Remove(); });
    OnUpdate(ID_REMOVE_HOTKEY, [this](CCmdUI& ui) { ui.Enable(m_model.CanRemove()); });
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
        // The model keeps its own selection, and Remove works on that one, so each choice in the
        // list must be copied over.
        if (m_list != nullptr && event.GetEventObject() == m_list) m_model.SetSelection(m_list->GetSelection());
        event.Skip();
    });
    Bind(
        wxEVT_CHECKBOX,
        [this](wxCommandEvent& event) {
            // Handed to the device's all-keys switch, which this system lacks.
            m_model.m_allKeys = event.IsChecked();
        },
        kAllKeysBox);
}

// Runs after Cancel as well. Since the checkbox handler writes to the model at once, a changed
// flag is stored even when the shortcuts are given up.
CHotKeyEditorDialog::~CHotKeyEditorDialog() { m_model.StoreAllKeys(m_settings); }

void CHotKeyEditorDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    bindings.Bind(kKeyList, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_list = new CHotKeyListBox(&owner, item.m_id, rect.GetPosition(), rect.GetSize());
        return m_list;
    });
    bindings.Bind(kKeyEdit, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_keyEdit = new CHotKeyEdit(&owner, item.m_id, rect.GetPosition(), rect.GetSize(), m_model);
        return m_keyEdit;
    });
}

bool CHotKeyEditorDialog::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    CreateToolBar(kToolbarId, kToolbarImageId);
    SnapChildWindowsToGrid(ControlArea());
    // Null when the control is absent or no checkbox, which is why its later uses are guarded.
    m_allKeys = dynamic_cast<wxCheckBox*>(FindWindow(kAllKeysBox));
    if (wxWindow* text = FindWindow(kCommandText)) {
        wxFont bold;
        if (CreateDerivedFont(bold, this, FontMakeBold)) text->SetFont(bold);
    }
    if (m_keyEdit != nullptr) SetLargeFont(*m_keyEdit);
    if (m_list != nullptr) SetLargeFont(*m_list);
    // Must follow the lookup of the checkbox above, or its state would not be filled in.
    DoDataExchange(false);
    LayOut();
    // The edit gets the focus so that the first key pressed is captured.
    if (m_keyEdit != nullptr) m_keyEdit->SetFocus();
    return true;
}

std::optional<CHotKeyCommand> CHotKeyEditorDialog::Ask()
{
    return AskModal(*this, [this] { return GetCommand(); });
}

bool CHotKeyEditorDialog::DoDataExchange(bool save)
{
    if (save) {
        // Only the checkbox is read back; the shortcuts already are in the model.
        if (m_allKeys != nullptr) m_model.m_allKeys = m_allKeys->GetValue();
        return true;
    }
    if (m_list != nullptr) m_list->Refill(m_model.ItemTexts(), m_model.GetSelection());
    if (wxWindow* text = FindWindow(kCommandText)) text->SetLabel(wxString(m_model.GetCommand().m_text));
    if (m_allKeys != nullptr) m_allKeys->SetValue(m_model.m_allKeys);
    return true;
}

void CHotKeyEditorDialog::Add()
{
    const bool added = m_model.Add(m_questions);
    // Shown again whether or not the shortcut was added, so the edit agrees with the model after a
    // refusal too. The list changes only on success.
    if (m_keyEdit != nullptr) m_keyEdit->ShowCaptured();
    if (added && m_list != nullptr) m_list->Refill(m_model.ItemTexts(), m_model.GetSelection());
    UpdateToolBarCmdUI();
}

void CHotKeyEditorDialog::Remove()
{
    m_model.Remove();
    if (m_list != nullptr) m_list->Refill(m_model.ItemTexts(), m_model.GetSelection());
    // What can be added or removed has just changed, so the buttons are updated now.
    UpdateToolBarCmdUI();
}

void CHotKeyEditorDialog::LayOut()
{
    const wxSize client = ControlArea().GetClientSize();
    const int margin = ScaleY(8);
    if (wxWindow* header = FindWindow(kHeader)) header->SetSize(client.x - header->GetPosition().x, -1);
    if (m_keyEdit != nullptr) {
        const wxPoint at = m_keyEdit->GetPosition();
        // With a client width of 300, the edit at 100 and a margin of 8, it becomes 192 wide; the
        // least is 1.
        m_keyEdit->SetSize(std::max(client.x - at.x - margin, 1), -1);
    }
    if (m_list != nullptr) {
        // Down to the area's bottom, above the OK row.
        const wxPoint at = m_list->GetPosition();
        // The height never falls below ScaleY(64), even if the list then passes the area's bottom.
        m_list->SetSize(std::max(client.x - at.x - margin, 1), std::max(client.y - at.y - margin, ScaleY(64)));
    }
}

} // namespace talvorn
