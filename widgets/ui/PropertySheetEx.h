#pragma once
// The program's property sheet: a dialog with a book of CSheetPropertyPages
// and OK and Cancel. It makes a page when the page is first activated,
// lets a page save when it is left and the active page on OK, routes help to
// the active page and is itself the first command target of its pages.

#include "widgets/ui/DialogSizeKeeper.h"
#include "platform/CmdTarget.h"

#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <vector>

namespace talvorn {

class CSheetPropertyPage;

class CPropertySheetEx : public wxPropertySheetDialog, public CCmdTarget {
public:
    CPropertySheetEx(wxWindow* parent, const wxString& caption);

    // The page was made with this sheet; the sheet's book owns its window.
    void AddPage(CSheetPropertyPage& page, const wxString& title);
    // Takes the page out of the book; it stays a hidden child of the book,
    // ready to be added again.
    void RemovePage(CSheetPropertyPage& page);
    bool HasPage(const CSheetPropertyPage& page) const;
    const std::vector<CSheetPropertyPage*>& Pages() const { return m_pages; }
    CSheetPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // The sheet opens at the size the user left it at, kept under `name`.
    void KeepSize(CSettingsStore& settings, std::wstring name) { m_sizeKeeper.Keep(settings, std::move(name)); }
    // The page shown when the sheet opens (ignored when out of range).
    void SetStartPage(int index) { m_startPage = index; }
    bool SetActivePage(int index);

    // Activates the start page, then shows the sheet.
    int ShowModal() override;
    bool Show(bool show = true) override;

    // The widest page the work area leaves room for, once the sheet found
    // its pages too wide for it (wxDefaultSize until then).
    wxSize PageLimit() const { return m_pageLimit; }
    // The tallest page the work area leaves room for (measured as the sheet
    // opens; wxDefaultCoord until then).
    int PageRoom() const { return m_pageRoom; }
    // A page made taller than the sheet laid it out for (its toolbar came
    // over its rows): the sheet grows for it, staying inside the work area.
    void FitGrownPage();

    // Ends the sheet as cancelled.
    void EndWithCancel();
    // What OK does before the sheet ends: the active page saves (false when
    // it refuses to be left) and every made page gets OnOK.
    bool ApplyPages();

private:
    void Prepare();
    void FitPagesToWorkArea();
    // The size the user left the sheet at, centred over its window.
    void RestoreSize();
    // Grows the sheet by `lacking` pixels of height, within the work area.
    void GrowForPage(int lacking);
    // Grows the sheet for what the grown page still lacks once shown, when
    // the sheet has the size it asked for.
    void CheckGrownPage();
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnOk(wxCommandEvent& event);

    std::vector<CSheetPropertyPage*> m_pages;
    CDialogSizeKeeper m_sizeKeeper;
    int m_startPage = 0;
    bool m_prepared = false;
    wxSize m_pageLimit = wxDefaultSize;
    int m_pageRoom = wxDefaultCoord;
    // The size the sheet last gave itself as it opened or grew.
    wxSize m_askedSize{0, 0};
    // The page whose lack is checked once the sheet shows at that size.
    CSheetPropertyPage* m_grownPage = nullptr;
};

} // namespace talvorn
