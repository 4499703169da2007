#include "widgets/ui/HeaderDialog.h"

#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/ImageToolBar.h"

#include "widgets/ui/HelpTopicEvent.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/WorkAreaFit.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"

#include <wx/textentry.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace talvorn {

CHeaderDialog::CHeaderDialog(wxWindow* parent, uint32_t templateId, const wchar_t* helpTopic,
                             const CResourceChain& chain)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_chain(chain), m_templateId(templateId), m_helpTopic(helpTopic != nullptr ? helpTopic : L"")
{
    OnCommand(ID_CLOSE, [this](unsigned) { OnCancel(); });
    Bind(wxEVT_TOOL, &CHeaderDialog::OnToolCommand, this);
    Bind(wxEVT_MENU, &CHeaderDialog::OnToolCommand, this);
    Bind(wxEVT_BUTTON, &CHeaderDialog::OnButton, this);
    Bind(wxEVT_CHAR_HOOK, &CHeaderDialog::OnCharHook, this);
    Bind(wxEVT_HELP, [this](wxHelpEvent&) { OnHelp(); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // The OK row stays at the bottom right of a resized dialog.
        PlaceOkButton();
        ArrangeControls();
    });
    LayOutWhenShown(*this, [this] { ArrangeControls(); });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        OnIdleUpdate();
        event.Skip();
    });
}

bool CHeaderDialog::CreateControls()
{
    if (m_made) return true;
    const auto dialogTemplate = LoadDialogTemplate(m_chain, m_templateId);
    if (!dialogTemplate) return false;
    m_made = true;
    SetTitle(wxString(dialogTemplate->m_caption));
    CControlBindings bindings;
    BindControls(bindings);
    const bool addOk = m_showOk &&
        std::none_of(dialogTemplate->m_items.begin(), dialogTemplate->m_items.end(),
                     [](const CDialogItemTemplate& item) { return item.m_id == IDOK; });
    const int margin = ScaleY(4);
    wxWindow& area = ControlArea();
    // The units shrink to the screen's width; what the height lacks scrolls.
    const wxSize limit = DialogClientLimit(*this, wxSize(0, 0));
    CreateDialogControls(area, *dialogTemplate, bindings, &area == this ? limit : wxSize(limit.x, wxDefaultCoord));
    if (&area != this) {
        // The dialog's own font is the controls' (derived fonts start from it).
        SetFont(area.GetFont());
        SetClientSize(area.GetClientSize());
    }
    if (addOk) {
        // The OK of the device's title bar, in a row under the template.
        const wxSize client = GetClientSize();
        m_okButton = new wxButton(this, wxID_OK, "OK");
        const wxSize button = m_okButton->GetBestSize();
        m_okButton->Move(client.x - button.x - margin, client.y + margin);
        SetClientSize(client.x, client.y + button.y + 2 * margin);
    }
    SetEscapeId(wxID_NONE); // Esc is the cancel command, handled below
    SetMinSize(GetSize());
    KeepInsideWorkArea(*this);
    const bool initialised = OnInitDialog();
    // Again after the dialog's own set-up, which may have grown it (a toolbar
    // adds its height, a viewer takes its frame's size).
    KeepInsideWorkArea(*this);
    ArrangeControls();
    return initialised;
}

void CHeaderDialog::ArrangeControls()
{
    m_parts.Arrange(OkRowHeight(), [this] { LayOut(); });
}

int CHeaderDialog::ShowModal()
{
    if (!CreateControls()) return wxID_CANCEL;
    m_sizeKeeper.Restore(*this);
    const int result = wxDialog::ShowModal();
    m_sizeKeeper.Store(*this);
    return result;
}

bool CHeaderDialog::Show(bool show)
{
    if (show && !CreateControls()) return false;
    if (show && !IsShown()) m_sizeKeeper.Restore(*this);
    if (!show && IsShown()) m_sizeKeeper.Store(*this);
    return wxDialog::Show(show);
}

void CHeaderDialog::BindControls(CControlBindings& bindings) { m_parts.BindHeader(bindings); }

bool CHeaderDialog::OnInitDialog()
{
    OnIdleUpdate();
    // The windows below stay disabled while the dialog runs: enabling the main
    // window here would let it run commands (New Game, Exit) that destroy what
    // the dialog edits.
    m_parts.EnsureLargeFont();
    return true;
}

bool CHeaderDialog::DoDataExchange(bool) { return true; }

CImageToolBar& CHeaderDialog::CreateToolBar(uint32_t toolbarId, uint32_t imageId)
{
    CImageToolBar& toolbar = m_parts.CreateToolBar(toolbarId, imageId, m_chain);
    UpdateToolBarCmdUI();
    return toolbar;
}

void CHeaderDialog::ShowOkButton(bool show)
{
    m_showOk = show;
    if (m_okButton != nullptr) m_okButton->Show(show);
}

void CHeaderDialog::UpdateToolBarCmdUI() { m_parts.UpdateToolBar(*this); }

void CHeaderDialog::OnIdleUpdate() { UpdateToolBarCmdUI(); }

void CHeaderDialog::OnHelp()
{
    if (!m_helpTopic.empty()) RequestHelpTopic(*this, m_helpTopic.c_str());
}

void CHeaderDialog::OnCancel()
{
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    } else {
        SetReturnCode(wxID_CANCEL);
        Hide();
    }
}

void CHeaderDialog::OnToolCommand(wxCommandEvent& event)
{
    const bool handled = ExecuteCommand(CommandFromWxId(event.GetId()));
    OnIdleUpdate();
    if (!handled) event.Skip();
}

void CHeaderDialog::OnButton(wxCommandEvent& event)
{
    // The template's own OK and Cancel buttons (ids 1 and 2).
    if (event.GetId() == IDOK) {
        if (Validate() && TransferDataFromWindow()) EndModal(wxID_OK);
        return;
    }
    if (event.GetId() == ID_CLOSE) {
        OnCancel();
        return;
    }
    // Other buttons carry commands, as their clicks did on the device.
    if (!ExecuteCommand(CommandFromWxId(event.GetId()))) event.Skip();
    CallAfter([this] { OnIdleUpdate(); });
}

void CHeaderDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        ExecuteCommand(ID_CLOSE);
        return;
    }
    if (IsContextMenuKey(event) && ShowKeyboardMenu()) return;
    event.Skip();
}

bool CHeaderDialog::ShowKeyboardMenu()
{
    // Text fields keep the toolkit's own menu.
    wxWindow* focus = wxWindow::FindFocus();
    if (focus == nullptr || wxGetTopLevelParent(focus) != this || dynamic_cast<wxTextEntry*>(focus) != nullptr)
        return false;
    // The focused control's own menu (a list's row menu) ...
    wxContextMenuEvent own(wxEVT_CONTEXT_MENU, focus->GetId(), wxDefaultPosition);
    own.SetEventObject(focus);
    if (focus->GetEventHandler()->ProcessEvent(own)) return true;
    // ... else the toolbar's commands, which the keys cannot reach on the bar.
    const std::vector<CMenuItemData> items =
        GetToolBar() != nullptr ? GetToolBar()->CommandMenuItems() : std::vector<CMenuItemData>();
    if (items.empty()) return false;
    const wxPoint at = focus->GetScreenPosition();
    ShowContextMenu(*this, *this, items, at.x, at.y);
    return true;
}

int CHeaderDialog::OkRowHeight() const
{
    if (m_okButton == nullptr || !m_okButton->IsShown()) return 0;
    // The dialogs' own size handlers ask for the row before the base's
    // handler has moved the button.
    PlaceOkButton();
    return m_okButton->GetSize().y + 2 * ScaleY(4);
}

void CHeaderDialog::PlaceOkButton() const
{
    if (m_okButton == nullptr) return;
    const wxSize client = GetClientSize();
    const wxSize button = m_okButton->GetSize();
    const int margin = ScaleY(4);
    // Before the dialog has its size the button stays where it was made.
    if (client.y < button.y + 2 * margin) return;
    m_okButton->Move(client.x - button.x - margin, client.y - button.y - margin);
}

} // namespace talvorn
