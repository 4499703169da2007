#pragma once
// The base of the program's full-screen dialogs. Its controls come from a
// dialog template (made once, just before the dialog first shows): control
// 8000 becomes the title strip, the other controls what the derived dialog
// binds for their ids or their plain wx class. The dialog is a command
// target: its toolbar's commands go through its handlers, command 2 and Esc
// cancel it, and after each command and whenever the program falls idle the
// toolbar's states are refreshed; Shift+F10 or the menu key opens the
// focused control's menu, else the toolbar's commands as a menu (the keys do
// not reach the bar). A help event opens the dialog's help topic.
// The title-bar OK of the device is an OK button at the bottom right, which a
// dialog may hide. The template's controls lie in an area between the
// toolbar and the OK row (ControlArea()) that scrolls them where the screen
// is lower or narrower than they need; the template's units shrink to the
// screen's width only. The dialog can be made larger than its template (its
// controls follow through LayOut, called on every resize and once more just
// after the dialog shows). The windows below the modal dialog stay disabled
// while it runs.

#include "widgets/ui/DialogSizeKeeper.h"
#include "widgets/ui/HeaderWindowParts.h"
#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"
#include "platform/Resource.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/button.h>
#include <wx/dialog.h>

#include <string>

namespace talvorn {

inline constexpr int IDOK = 1;

class CHeaderDialog : public wxDialog, public CCmdTarget {
public:
    CHeaderDialog(wxWindow* parent, uint32_t templateId, const wchar_t* helpTopic = nullptr,
                  const CResourceChain& chain = CResourceChain::Program());

    // Makes the controls from the template and runs OnInitDialog, once;
    // false when the template is missing or damaged.
    bool CreateControls();
    int ShowModal() override;
    bool Show(bool show = true) override;

    CImageToolBar& CreateToolBar(uint32_t toolbarId, uint32_t imageId);
    CImageToolBar* GetToolBar() const { return m_parts.ToolBar(); }
    CDialogHeader* GetHeader() const { return m_parts.Header(); }
    bool SetLargeFont(wxWindow& control) { return m_parts.SetLargeFont(control); }
    const wxFont& GetLargeFont() const { return m_parts.LargeFont(); }
    // The dialog opens at the size the user left it at, kept under `name`
    // (dialogs that hold a list or a document).
    void KeepSize(CSettingsStore& settings, std::wstring name) { m_sizeKeeper.Keep(settings, std::move(name)); }
    // Hides or shows the OK button (before or after the controls are made).
    void ShowOkButton(bool show);
    wxButton* GetOkButton() const { return m_okButton; }
    // The height of the OK row under the controls' area: none while the OK
    // button is hidden.
    int OkRowHeight() const;
    // The window the template's controls are children of.
    wxWindow& ControlArea() { return m_parts.ControlArea(); }
    CScrolledArea* ScrolledArea() const { return m_parts.ScrolledArea(); }

    virtual void UpdateToolBarCmdUI();
    virtual void OnIdleUpdate();

protected:
    // Derived dialogs bind their controls' classes; call the base first.
    virtual void BindControls(CControlBindings& bindings);
    // After the controls exist; derived dialogs call the base first.
    virtual bool OnInitDialog();
    // Moves values between the controls and the dialog's members.
    virtual bool DoDataExchange(bool save);
    virtual void OnHelp();
    // Ends the dialog with wxID_CANCEL.
    virtual void OnCancel();
    // Places the controls for the size of their area (their parent): on every
    // resize, and again just after the dialog shows (the layout helpers
    // measure on screen).
    virtual void LayOut() { }
    // Places the area and lays the controls out again (after rows were shown,
    // hidden or added).
    void ArrangeControls();
    // A dialog that fits its controls itself (a board that shrinks, a view
    // that scrolls) keeps them as its own children: called in its
    // constructor.
    void KeepControlsOnDialog() { m_parts.KeepControlsOnOwner(); }

    bool TransferDataToWindow() override { return DoDataExchange(false); }
    bool TransferDataFromWindow() override { return DoDataExchange(true); }

    const CResourceChain& m_chain;

private:
    void OnToolCommand(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // Shift+F10 or the menu key: the focused control's menu, else the
    // toolbar's commands; false when there is neither.
    bool ShowKeyboardMenu();
    void PlaceOkButton() const;

    CHeaderWindowParts m_parts{*this};
    CDialogSizeKeeper m_sizeKeeper;
    uint32_t m_templateId;
    std::wstring m_helpTopic;
    wxButton* m_okButton = nullptr;
    bool m_showOk = true;
    bool m_made = false;
};

} // namespace talvorn
