#pragma once
// The base of every property page. The page's window exists from its
// construction (as a page of its sheet's book), but its controls are made
// from its template at its first activation, in an area under the page's
// toolbar (ControlArea()) that scrolls them where the sheet leaves the page
// less room than they need. Each activation shows its toolbar and loads its
// values; leaving it hides the toolbar and saves them; OnFirstActivate runs
// once, after the page first shows. Commands and their updates are offered
// to the sheet first. A page never shown neither loads nor saves.

#include "widgets/SheetPageCmdTarget.h"
#include "widgets/ui/HeaderWindowParts.h"
#include "platform/Resource.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/panel.h>

#include <string>

namespace talvorn {

class CPropertySheetEx;

class CSheetPropertyPage : public wxPanel, public CSheetPageCmdTarget {
public:
    CSheetPropertyPage(CPropertySheetEx& sheet, uint32_t templateId, const wchar_t* helpTopic = nullptr,
                       const CResourceChain& chain = CResourceChain::Program());

    bool IsMade() const { return m_made; }
    // Makes the controls and runs OnInitDialog, once; false without template.
    bool CreateControls();
    // The template's size in pixels of the page's font (the page's size
    // before its controls exist).
    wxSize TemplateSize() const;
    // The widest page the sheet leaves room for on the screen (no height
    // limit).
    wxSize ClientLimit() const;

    CImageToolBar& CreateToolBar(uint32_t toolbarId, uint32_t imageId);
    CImageToolBar* GetToolBar() const { return m_parts.ToolBar(); }
    CDialogHeader* GetHeader() const { return m_parts.Header(); }
    bool SetLargeFont(wxWindow& control) { return m_parts.SetLargeFont(control); }
    const wxFont& GetLargeFont() const { return m_parts.LargeFont(); }
    CPropertySheetEx& GetSheet() const { return m_sheet; }
    // The window the template's controls are children of.
    wxWindow& ControlArea() { return m_parts.ControlArea(); }
    CScrolledArea* ScrolledArea() const { return m_parts.ScrolledArea(); }

    virtual void UpdateToolBarCmdUI();
    virtual void OnIdleUpdate();

    // Called by the sheet.
    virtual bool OnSetActive();
    virtual bool OnKillActive();
    virtual void OnOK() { }
    // Cancelling from a page ends the whole sheet with wxID_CANCEL.
    virtual void OnCancel();
    virtual void OnHelp();

protected:
    virtual void BindControls(CControlBindings& bindings);
    virtual bool OnInitDialog();
    virtual bool DoDataExchange(bool save);
    virtual void OnFirstActivate() { }
    // Places the controls for the size of their area (their parent): on every
    // resize, and again just after the page shows (the layout helpers
    // measure on screen).
    virtual void LayOut() { }
    // Places the area and lays the controls out again (after rows were shown,
    // hidden or added).
    void ArrangeControls();

    const CResourceChain& m_chain;

private:
    void OnToolCommand(wxCommandEvent& event);
    // The page's toolbar pushed its rows down: the page asks the sheet for
    // their height, as far as the screen has room (the area scrolls the rest).
    void GrowForToolBar();

    CPropertySheetEx& m_sheet;
    CHeaderWindowParts m_parts{*this};
    uint32_t m_templateId;
    std::wstring m_helpTopic;
    int m_templateHeight = 0;
    bool m_made = false;
    bool m_firstActivated = false;
};

} // namespace talvorn
