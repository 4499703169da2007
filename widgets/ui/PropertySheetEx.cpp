#include "widgets/ui/PropertySheetEx.h"

#include "widgets/ui/SheetPropertyPage.h"
#include "widgets/ui/WorkAreaFit.h"
#include "platform/ui/CommandIds.h"

#include <wx/bookctrl.h>
#include <wx/sizer.h>

#include <algorithm>

namespace talvorn {

CPropertySheetEx::CPropertySheetEx(wxWindow* parent, const wxString& caption)
{
    Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateButtons(wxOK | wxCANCEL);
    // The toolkit stacks OK and Cancel on a narrow screen; side by side they
    // leave the pages the height a low screen (a handheld turned) lacks.
    for (wxSizerItem* item : GetInnerSizer()->GetChildren())
        if (auto* row = dynamic_cast<wxStdDialogButtonSizer*>(item->GetSizer())) row->SetOrientation(wxHORIZONTAL);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CPropertySheetEx::OnPageChanging, this);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CPropertySheetEx::OnPageChanged, this);
    Bind(wxEVT_BUTTON, &CPropertySheetEx::OnOk, this, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndWithCancel(); }, wxID_CANCEL);
    // Help from anywhere in the sheet goes to the active page.
    Bind(wxEVT_HELP, [this](wxHelpEvent&) {
        if (CSheetPropertyPage* page = GetActivePage()) page->OnHelp();
    });
    const auto command = [this](wxCommandEvent& event) {
        if (!ExecuteCommand(CommandFromWxId(event.GetId()))) event.Skip();
    };
    Bind(wxEVT_TOOL, command);
    Bind(wxEVT_MENU, command);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // After the sheet's own layout for the new size.
        if (m_grownPage != nullptr) CallAfter([this] { CheckGrownPage(); });
    });
}

void CPropertySheetEx::AddPage(CSheetPropertyPage& page, const wxString& title)
{
    m_pages.push_back(&page);
    page.SetMinSize(page.TemplateSize());
    // Adding the first page selects it without a change event: the sheet
    // activates its start page itself when it opens.
    GetBookCtrl()->AddPage(&page, title, false);
}

void CPropertySheetEx::RemovePage(CSheetPropertyPage& page)
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), &page);
    if (found == m_pages.end()) return;
    const auto index = static_cast<size_t>(found - m_pages.begin());
    // Another page becomes the active one (this one saving as it is left)
    // before this one goes.
    if (m_prepared && GetActivePage() == &page) SetActivePage(index == 0 ? 1 : 0);
    m_pages.erase(found);
    if (m_grownPage == &page) m_grownPage = nullptr;
    GetBookCtrl()->RemovePage(index);
    page.Hide();
}

bool CPropertySheetEx::HasPage(const CSheetPropertyPage& page) const
{
    return std::find(m_pages.begin(), m_pages.end(), &page) != m_pages.end();
}

CSheetPropertyPage* CPropertySheetEx::GetActivePage() const
{
    const int index = GetActiveIndex();
    return index >= 0 && static_cast<size_t>(index) < m_pages.size() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheetEx::GetActiveIndex() const { return m_prepared ? GetBookCtrl()->GetSelection() : -1; }

bool CPropertySheetEx::SetActivePage(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_pages.size()) return false;
    if (!m_prepared) {
        m_startPage = index;
        return true;
    }
    if (index == GetBookCtrl()->GetSelection()) return true;
    // The pages leave and activate as when the user switches; the page left
    // may refuse. (The toolkit's own changing event is not asked: not every
    // toolkit lets a switch made by the program be vetoed.)
    if (CSheetPropertyPage* old = GetActivePage(); old != nullptr && !old->OnKillActive()) return false;
    GetBookCtrl()->ChangeSelection(static_cast<size_t>(index));
    m_pages[static_cast<size_t>(index)]->OnSetActive();
    return GetBookCtrl()->GetSelection() == index;
}

void CPropertySheetEx::Prepare()
{
    if (m_prepared || m_pages.empty()) return;
    m_prepared = true;
    LayoutDialog();
    FitPagesToWorkArea();
    KeepInsideWorkArea(*this);
    MoveInsideWorkArea(*this);
    if (m_startPage < 0 || static_cast<size_t>(m_startPage) >= m_pages.size()) m_startPage = 0;
    GetBookCtrl()->ChangeSelection(static_cast<size_t>(m_startPage));
    m_pages[static_cast<size_t>(m_startPage)]->OnSetActive();
}

void CPropertySheetEx::FitPagesToWorkArea()
{
    // Laid out around its largest page, the sheet shows what its borders add
    // to a page's width; the pages get what is left of the work area's.
    wxSize largest(0, 0);
    for (const CSheetPropertyPage* page : m_pages)
        largest.IncTo(page->GetMinSize());
    const wxSize around = GetClientSize() - largest;
    const wxSize room = DialogClientLimit(*this, wxSize(std::max(0, around.x), std::max(0, around.y)));
    m_pageRoom = room.y;
    const wxSize limit(room.x, wxDefaultCoord);
    if (largest.x <= limit.x) return;
    m_pageLimit = limit;
    for (CSheetPropertyPage* page : m_pages)
        page->SetMinSize(page->TemplateSize());
    SetMinSize(wxDefaultSize);
    LayoutDialog();
}

void CPropertySheetEx::FitGrownPage()
{
    CSheetPropertyPage* page = GetActivePage();
    if (page == nullptr) return;
    // What the book adds around a page (its tabs and border), as the book
    // estimates it before the toolkit has placed the tabs.
    wxBookCtrlBase* book = GetBookCtrl();
    const wxSize chrome = book->CalcSizeFromPage(wxSize(0, 0));
    GrowForPage(page->GetMinSize().y - (book->GetClientSize().y - chrome.y));
    // The book sizes a page it shows anew only when the book's size changes:
    // the grown page takes the book's page area now.
    const wxSize area = book->GetClientSize() - chrome;
    if (area.x > 0 && area.y > 0) page->SetSize(area);
    // Once shown, the tabs can take more than estimated: what the page then
    // still lacks is added.
    m_grownPage = page;
    CallAfter([this] { CheckGrownPage(); });
}

void CPropertySheetEx::CheckGrownPage()
{
    CSheetPropertyPage* page = m_grownPage;
    if (page == nullptr) return;
    // Just shown, the toolkit can still report the few pixels a window has
    // before the window manager gives it the size asked for (4 x 26): a page
    // measured then seems to lack nearly all its height, and the sheet grown
    // from that size would stay a sliver. The next size event checks again.
    const wxSize size = GetSize();
    if (size.x < m_askedSize.x || size.y < m_askedSize.y) return;
    m_grownPage = nullptr;
    if (GetActivePage() == page) GrowForPage(page->GetMinSize().y - page->GetClientSize().y);
}

void CPropertySheetEx::GrowForPage(int lacking)
{
    if (lacking <= 0) return;
    // The book takes what the sheet grows by.
    SetSize(GetSize() + wxSize(0, lacking));
    KeepInsideWorkArea(*this);
    MoveInsideWorkArea(*this);
    Layout();
    m_askedSize = GetSize();
}

void CPropertySheetEx::RestoreSize()
{
    const wxSize made = GetSize();
    m_sizeKeeper.Restore(*this);
    // Grown from the top-left corner: centred again over its window.
    if (GetSize() != made) CentreOnParent();
    MoveInsideWorkArea(*this);
}

int CPropertySheetEx::ShowModal()
{
    Prepare();
    RestoreSize();
    m_askedSize = GetSize();
    const int result = wxPropertySheetDialog::ShowModal();
    m_sizeKeeper.Store(*this);
    return result;
}

bool CPropertySheetEx::Show(bool show)
{
    if (show) Prepare();
    if (show && !IsShown()) {
        RestoreSize();
        m_askedSize = GetSize();
    }
    if (!show && IsShown()) m_sizeKeeper.Store(*this);
    return wxPropertySheetDialog::Show(show);
}

void CPropertySheetEx::OnPageChanging(wxBookCtrlEvent& event)
{
    const int old = event.GetOldSelection();
    if (old >= 0 && static_cast<size_t>(old) < m_pages.size() && !m_pages[static_cast<size_t>(old)]->OnKillActive())
        event.Veto();
}

void CPropertySheetEx::OnPageChanged(wxBookCtrlEvent& event)
{
    const int now = event.GetSelection();
    if (now >= 0 && static_cast<size_t>(now) < m_pages.size()) m_pages[static_cast<size_t>(now)]->OnSetActive();
}

bool CPropertySheetEx::ApplyPages()
{
    if (CSheetPropertyPage* active = GetActivePage(); active != nullptr && !active->OnKillActive()) return false;
    for (CSheetPropertyPage* page : m_pages)
        if (page->IsMade()) page->OnOK();
    return true;
}

void CPropertySheetEx::OnOk(wxCommandEvent&)
{
    if (!ApplyPages()) return;
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

void CPropertySheetEx::EndWithCancel()
{
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    } else {
        SetReturnCode(wxID_CANCEL);
        Hide();
    }
}

} // namespace talvorn
