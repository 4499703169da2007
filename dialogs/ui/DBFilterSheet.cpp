/*
 * Edits a header search mask on three pages that all work on the sheet's one copy of it. Each
 * page's DoDataExchange carries values between its controls and that mask: false shows the mask,
 * true writes the controls back. The sheet's constructor hands out the mask pointers first, since
 * a page without one exchanges nothing. Typed text reaches the mask only on a save, so the clear
 * command is enabled by what the controls show as well as by the mask.
 */
#include "dialogs/ui/DBFilterSheet.h"

#include "dialogs/SheetActivePage.h"
#include "dialogs/ui/DataDialogControls.h"
#include "core/util/StringTable.h"
#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/LayoutHelpers.h"

#include <wx/utils.h>

namespace talvorn {

namespace {

// The second title strip of the filter pages.
constexpr uint16_t kSearchHeaderId = 1120;

// These ids get the drop-down handler, the combo class, the large font and the stretching alike.
// An id added here must also be known to CFilterNameLists::KindOfControl, because FillNameList
// asks it for the kind.
constexpr int kNameCombos[] = {kFilterWhite, kFilterBlack, kFilterEvent, kFilterSite};
constexpr int kExtendedTexts[] = {kFilterRatingFrom, kFilterRatingTo, kFilterYearFrom,
                                  kFilterYearTo,     kFilterEcoFrom,  kFilterEcoTo};

// Either strip may be missing from a page; the other is still stretched.
void StretchTitleStrips(CSheetPropertyPage& page)
{
    if (CDialogHeader* header = page.GetHeader()) StretchToParentRight(*header, 0);
    if (wxWindow* search = page.FindWindow(kSearchHeaderId)) StretchToParentRight(*search, 0);
}

// A text field is made uneditable as well as disabled, so enabling it again would not by itself
// let the user type. Other controls are only disabled.
void SetReadOnly(wxWindow& parent, int id)
{
    if (auto* edit = FindControl<wxTextCtrl>(parent, id)) edit->SetEditable(false);
    if (wxWindow* control = parent.FindWindow(id)) control->Disable();
}

} // namespace

CDBFilterPage::CDBFilterPage(CPropertySheetEx& sheet, const CResourceChain& chain)
    : CSheetPropertyPage(sheet, kTemplateId, L"FILTER_PAGE", chain)
{
    // The id is captured by value because the handler runs long after this loop has ended.
    for (int id : kNameCombos)
        Bind(
            wxEVT_COMBOBOX_DROPDOWN, [this, id](wxCommandEvent&) { FillNameList(id); }, id);
}

void CDBFilterPage::BindControls(CControlBindings& bindings)
{
    CSheetPropertyPage::BindControls(bindings);
    CHeaderWindowParts::BindTitleStrip(bindings, kSearchHeaderId);
    for (int id : kNameCombos)
        BindCmbCtx(bindings, static_cast<uint16_t>(id));
}

bool CDBFilterPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    for (int id : kNameCombos)
        if (wxWindow* control = FindWindow(id)) SetLargeFont(*control);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(kDBFilterToolBar, kDBFilterBitmap);
    // LayOut returns at once while the top-level window is hidden, so this call counts only for a
    // page made when the sheet is already on screen.
    LayOut();
    return true;
}

// Reads the controls and not the mask, so the result includes typing that has not been saved yet.
std::optional<CDBFilterGameValues> CDBFilterPage::ShownValues()
{
    if (!IsMade()) return std::nullopt;
    CDBFilterGameValues values;
    values.m_white = TextOf(*this, kFilterWhite);
    values.m_black = TextOf(*this, kFilterBlack);
    values.m_ignoreColours = CheckOf(*this, kFilterIgnoreColours);
    values.m_event = TextOf(*this, kFilterEvent);
    values.m_site = TextOf(*this, kFilterSite);
    return values;
}

bool CDBFilterPage::DoDataExchange(bool save)
{
    // A page whose windows were never made leaves its part of the mask alone, so criteria the user
    // did not look at survive an OK. The same test guarantees that ShownValues() below has a
    // value.
    if (m_pMask == nullptr || !IsMade()) return true;
    if (save) {
        ShownValues()->ToMask(*m_pMask);
        return true;
    }
    const CDBFilterGameValues values = CDBFilterGameValues::FromMask(*m_pMask);
    SetTextOf(*this, kFilterWhite, values.m_white);
    SetTextOf(*this, kFilterBlack, values.m_black);
    SetCheckOf(*this, kFilterIgnoreColours, values.m_ignoreColours);
    SetTextOf(*this, kFilterEvent, values.m_event);
    SetTextOf(*this, kFilterSite, values.m_site);
    return true;
}

void CDBFilterPage::FillNameList(int control)
{
    const CFilterNameLists::Kind kind = CFilterNameLists::KindOfControl(control);
    // The optional makes the busy cursor conditional yet keeps it until the function returns, so
    // it covers both the loading and the filling of the list.
    std::optional<wxBusyCursor> wait;
    if (!m_names.IsLoaded(kind)) wait.emplace();
    const std::vector<std::wstring>& names = m_names.Names(kind);
    auto* combo = FindControl<wxComboBox>(*this, control);
    // A list with entries was filled by an earlier drop-down, and filling it again would double
    // every name. Entries are never replaced either, so the database has to be set before the
    // first drop-down.
    if (combo == nullptr || combo->GetCount() != 0) return;
    // Filling a combo's list must leave what was typed.
    const wxString typed = combo->GetValue();
    for (const std::wstring& name : names)
        combo->Append(wxString(name));
    // ChangeValue, unlike SetValue, sends no text event, so restoring the text does not look like
    // typing.
    combo->ChangeValue(typed);
}

void CDBFilterPage::LayOut()
{
    if (!IsMade() || !IsLaidOutOnScreen(*this)) return;
    StretchTitleStrips(*this);
    for (int id : kNameCombos)
        if (wxWindow* control = FindWindow(id)) StretchToParentRightWithMargin(*control);
}

CAddDBFilterPage::CAddDBFilterPage(CPropertySheetEx& sheet, const CResourceChain& chain)
    : CSheetPropertyPage(sheet, kTemplateId, L"ADD_FILTER_PAGE", chain)
{ }

void CAddDBFilterPage::BindControls(CControlBindings& bindings)
{
    CSheetPropertyPage::BindControls(bindings);
    CHeaderWindowParts::BindTitleStrip(bindings, kSearchHeaderId);
    // Ratings and years take digits only. The ECO fields lack that filter because a code such as
    // B12 starts with a letter.
    BindEditCtx(bindings, kFilterRatingFrom, kFilterRatingChars, true);
    BindEditCtx(bindings, kFilterRatingTo, kFilterRatingChars, true);
    BindEditCtx(bindings, kFilterYearFrom, kFilterYearChars, true);
    BindEditCtx(bindings, kFilterYearTo, kFilterYearChars, true);
    BindEditCtx(bindings, kFilterEcoFrom, kFilterEcoChars);
    BindEditCtx(bindings, kFilterEcoTo, kFilterEcoChars);
}

bool CAddDBFilterPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    for (int id : kExtendedTexts)
        if (wxWindow* control = FindWindow(id)) SetLargeFont(*control);
    if (wxWindow* modes = FindWindow(kFilterRatingMode)) SetLargeFont(*modes);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(kDBFilterToolBar, kDBFilterBitmap);
    LayOut();
    return true;
}

// Runs from the first data exchange, not from the constructor, because the sheet sets m_bOnline
// only after it has created the page. The controls are locked just this once, so the flag must be
// final before that exchange.
void CAddDBFilterPage::PrepareControls()
{
    if (m_prepared) return;
    m_prepared = true;
    m_modeItems = RatingModeItems();
    auto* modes = FindControl<wxComboBox>(*this, kFilterRatingMode);
    if (modes != nullptr) FillList(*modes, m_modeItems);
    if (!m_bOnline) return;
    // The online search takes neither an ECO range nor a rating maximum and
    // always compares both ratings.
    for (int id : {kFilterEcoFrom, kFilterEcoTo, kFilterRatingTo})
        SetReadOnly(*this, id);
    if (modes != nullptr) modes->Disable();
}

std::optional<CDBFilterExtendedValues> CAddDBFilterPage::ShownValues()
{
    // The sheet asks for these values whenever it updates the clear command, which can happen
    // before this page has been made.
    if (!IsMade()) return std::nullopt;
    CDBFilterExtendedValues values;
    values.m_ratingFrom = TextOf(*this, kFilterRatingFrom);
    values.m_ratingTo = TextOf(*this, kFilterRatingTo);
    values.m_yearFrom = TextOf(*this, kFilterYearFrom);
    values.m_yearTo = TextOf(*this, kFilterYearTo);
    values.m_ecoFrom = TextOf(*this, kFilterEcoFrom);
    values.m_ecoTo = TextOf(*this, kFilterEcoTo);
    values.m_blackWins = CheckOf(*this, kFilterBlackWins);
    values.m_draw = CheckOf(*this, kFilterDraw);
    values.m_whiteWins = CheckOf(*this, kFilterWhiteWins);
    auto* modes = FindControl<wxComboBox>(*this, kFilterRatingMode);
    // A missing combo gives -1, the same value GetSelection returns when nothing is selected.
    values.m_modeIndex = modes != nullptr ? modes->GetSelection() : -1;
    values.m_position = CheckOf(*this, kFilterPosition);
    return values;
}

bool CAddDBFilterPage::DoDataExchange(bool save)
{
    if (m_pMask == nullptr || !IsMade()) return true;
    // The mode list must be filled before an index is read from it or set in it.
    PrepareControls();
    if (save) {
        ShownValues()->ToMask(*m_pMask, m_bOnline);
        return true;
    }
    const CDBFilterExtendedValues values = CDBFilterExtendedValues::FromMask(*m_pMask, m_bOnline);
    SetCheckOf(*this, kFilterBlackWins, values.m_blackWins);
    SetCheckOf(*this, kFilterDraw, values.m_draw);
    SetCheckOf(*this, kFilterWhiteWins, values.m_whiteWins);
    SetTextOf(*this, kFilterRatingFrom, values.m_ratingFrom);
    SetTextOf(*this, kFilterRatingTo, values.m_ratingTo);
    SetTextOf(*this, kFilterYearFrom, values.m_yearFrom);
    SetTextOf(*this, kFilterYearTo, values.m_yearTo);
    if (auto* modes = FindControl<wxComboBox>(*this, kFilterRatingMode)) {
        if (values.m_modeIndex >= 0)
            modes->SetSelection(values.m_modeIndex);
        else
            modes->SetSelection(wxNOT_FOUND);
    }
    SetCheckOf(*this, kFilterPosition, values.m_position);
    SetTextOf(*this, kFilterEcoFrom, values.m_ecoFrom);
    SetTextOf(*this, kFilterEcoTo, values.m_ecoTo);
    return true;
}

// Only the title strips follow the width here; the entry fields keep their size.
void CAddDBFilterPage::LayOut()
{
    if (!IsMade() || !IsLaidOutOnScreen(*this)) return;
    StretchTitleStrips(*this);
}

bool CDBFilterMedalsPage::DoDataExchange(bool save)
{
    // There is no IsMade() test as on the other pages: the sheet already gives this page its
    // medals in the constructor, so there is a set to save even if the page was never opened.
    if (m_pMask == nullptr) return true;
    // The mask stores the medals signed and the page uses them unsigned. The casts keep the bits:
    // 0x80000000 is stored as -2147483648 and comes back as 0x80000000.
    if (save)
        m_pMask->m_medals = static_cast<int32_t>(GetMedals());
    else
        SetMedals(static_cast<uint32_t>(m_pMask->m_medals));
    return true;
}

void CDBFilterMedalsPage::CreatePageToolBar() { CreateToolBar(kDBFilterToolBar, kDBFilterBitmap); }

// The mask is copied, so the caller's filter stays as it was until it takes the result of Ask().
// The settings are kept by reference and must outlive the sheet, whose destructor writes to them.
CDBFilterSheet::CDBFilterSheet(wxWindow* parent, CSettingsStore& settings, const CHeaderSearchMask& mask,
                               CGameDatabase* database, bool online, const CResourceChain& chain)
    : CPropertySheetEx(parent, wxString(LoadResourceString(kDBFilterCaptionString))), m_mask(mask),
      m_settings(settings), m_pageFilter(new CDBFilterPage(*this, chain)),
      m_pageExtended(new CAddDBFilterPage(*this, chain)), m_pageMedals(new CDBFilterMedalsPage(*this, chain))
{
    m_pageFilter->m_pMask = &m_mask;
    m_pageExtended->m_pMask = &m_mask;
    m_pageMedals->m_pMask = &m_mask;
    AddPage(*m_pageFilter, "Game");
    AddPage(*m_pageExtended, "Extended");
    AddPage(*m_pageMedals, "Medals");
    // The number of pages is passed along with the key, so this has to come after the AddPage
    // calls.
    SetStartPage(ReadActivePage(m_settings, kDBFilterSheetPageKey, static_cast<int>(Pages().size())));
    KeepSize(settings, L"DBFilterSheet");
    OnCommand(ID_CLEAR_SEARCH_MASK, [this](unsigned) { ClearFilter(); });
    OnUpdate(ID_CLEAR_SEARCH_MASK, [this](CCmdUI& ui) { ui.Enable(HasSomethingToClear()); });
    m_pageFilter->m_names.SetDatabase(database);
    m_pageExtended->m_bOnline = online;
    m_pageMedals->SetMedals(static_cast<uint32_t>(mask.m_medals));
}

// The active page is stored however the sheet ended, Cancel included.
CDBFilterSheet::~CDBFilterSheet() { WriteActivePage(m_settings, kDBFilterSheetPageKey, GetActiveIndex()); }

// A page not made yet is passed as a null pointer, and the mask goes along with the shown values.
// Medals are asked of the page directly, as it can hold a choice not yet saved.
bool CDBFilterSheet::HasSomethingToClear()
{
    const std::optional<CDBFilterGameValues> game = m_pageFilter->ShownValues();
    const std::optional<CDBFilterExtendedValues> extended = m_pageExtended->ShownValues();
    return FilterHasSomethingToClear(m_mask, game ? &*game : nullptr, extended ? &*extended : nullptr,
                                     m_pageMedals->GetMedals());
}

void CDBFilterSheet::ClearFilter()
{
    // The reset comes first because ShowValues() loads the controls from the mask. Only the
    // sheet's copy is cleared, so a Cancel afterwards still leaves the caller's filter unchanged.
    m_mask.Reset();
    m_pageFilter->ShowValues();
    m_pageExtended->ShowValues();
    m_pageMedals->SetMedals(static_cast<uint32_t>(m_mask.m_medals));
}

} // namespace talvorn
