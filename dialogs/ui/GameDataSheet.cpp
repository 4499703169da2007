/*
 * Edits one game header on two pages that share it: the sheet copies the caller's header into
 * m_header and both pages point to that copy, so what one page stores the other sees at its next
 * load. Within a page DoDataExchange(true) writes the controls into the header and
 * DoDataExchange(false) shows it again. The "..." buttons store the page, run a dialog on a part
 * of the header, put the answer back after OK and reload. The sheet picks its start page from the
 * settings and writes the active one back when it is destroyed.
 */
#include "dialogs/ui/GameDataSheet.h"

#include "dialogs/SheetActivePage.h"
#include "dialogs/ui/DataDialogControls.h"
#include "dialogs/ui/EventDataDialog.h"
#include "dialogs/ui/TeamDataDialog.h"
#include "widgets/ui/LayoutHelpers.h"
#include "platform/ScreenMetrics.h"

namespace talvorn {

namespace {

// Control ids of both pages' templates in one list; kWhiteElo to kBlackTeamButton, kRound and kEco
// belong to the second page, the others to the first.
enum : int {
    kWhite = 1004,
    kBlack = 1005,
    kEvent = 1011,
    kEventButton = 701,
    kPlace = 1012,
    kDate = 1007,
    kResult = 1010,
    kWhiteElo = 1174,
    kBlackElo = 1175,
    kWhiteTeam = 1176,
    kWhiteTeamButton = 723,
    kBlackTeam = 1177,
    kBlackTeamButton = 724,
    kRound = 1008,
    kEco = 1009,
};

// A ".." button at the right edge and the edit on its left stretched up to it.
void KeepButtonRight(wxWindow& page, int editId, int buttonId)
{
    // The button moves first, since the edit is then stretched to the button's new left side. With
    // a client width of 400, a button 24 wide and a margin that scales to 8, the button goes to x
    // = 400 - 8 - 24 = 368. Its height on the page stays as it was.
    wxWindow* button = page.FindWindow(buttonId);
    if (button == nullptr) return;
    const int margin = ScaleX(8);
    button->Move(page.GetClientSize().x - margin - button->GetSize().x, button->GetPosition().y);
    if (wxWindow* edit = page.FindWindow(editId)) StretchRightToWindowLeft(*edit, *button, ScaleX(4));
}

} // namespace

CGameDataPage::CGameDataPage(CPropertySheetEx& sheet, CGameHeader& header, const CResourceChain& chain)
    : CSheetPropertyPage(sheet, kTemplateId, L"GAME_DATA_PAGE", chain), m_pHeader(&header)
{
    // Bound on the page by id: a button's command event travels up from the control to its
    // parents, so the button need not exist yet.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEventButton(); }, kEventButton);
}

void CGameDataPage::BindControls(CControlBindings& bindings)
{
    CSheetPropertyPage::BindControls(bindings);
    // The result list gets no binding here, yet DoDataExchange looks for it as a wxComboBox;
    // whatever control the template gives must be one, or the result is neither shown nor read.
    BindCmbCtx(bindings, kWhite);
    BindCmbCtx(bindings, kBlack);
    for (uint16_t id : {kEvent, kPlace, kDate})
        BindEditCtx(bindings, id);
    BindBoldButton(bindings, kEventButton);
}

bool CGameDataPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    for (int id : {kWhite, kBlack, kEvent, kPlace, kResult, kDate})
        if (wxWindow* control = FindWindow(id)) SetLargeFont(*control);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(221, 0);
    LayOut();
    return true;
}

void CGameDataPage::OnFirstActivate()
{
    if (wxWindow* first = FindWindow(kWhite)) first->SetFocus();
}

bool CGameDataPage::DoDataExchange(bool save)
{
    auto* result = FindControl<wxComboBox>(*this, kResult);
    if (save) {
        CGameDataValues values;
        values.m_white = TextOf(*this, kWhite);
        values.m_black = TextOf(*this, kBlack);
        values.m_event = TextOf(*this, kEvent);
        values.m_site = TextOf(*this, kPlace);
        values.m_date = TextOf(*this, kDate);
        if (result != nullptr) values.m_result = SelectedListData(*result, m_resultItems);
        // Writes straight into the sheet's header. Cancel doesn't undo this in m_header; it is
        // Ask() that then gives no header to the caller.
        StoreGameDataValues(values, *m_pHeader);
        return true;
    }
    // Done at the first load and not again: the loop below appends the names without clearing, so
    // a second pass would list both players twice. The names offered therefore stay those of the
    // first load, even after others are typed.
    if (!m_listsFilled) {
        m_listsFilled = true;
        m_resultItems = ResultItems();
        if (result != nullptr) FillList(*result, m_resultItems);
        // Both players in both lists, so the two can be swapped by choosing.
        for (int id : {kWhite, kBlack})
            if (auto* players = FindControl<wxComboBox>(*this, id))
                for (const std::wstring& name : PlayerListEntries(*m_pHeader))
                    players->Append(wxString(name));
    }
    const CGameDataValues values = LoadGameDataValues(*m_pHeader);
    SetTextOf(*this, kWhite, values.m_white);
    SetTextOf(*this, kBlack, values.m_black);
    SetTextOf(*this, kEvent, values.m_event);
    SetTextOf(*this, kPlace, values.m_site);
    SetTextOf(*this, kDate, values.m_date);
    if (result != nullptr) SelectListData(*result, m_resultItems, values.m_result);
    return true;
}

void CGameDataPage::OnEventButton()
{
    // What was typed is kept whatever the tournament dialog ends with.
    DoDataExchange(true);
    // The dialog edits its own copy of the event, so Cancel leaves the header as the store above
    // wrote it. Without that store, the reload after OK would put the header's older texts over
    // the names typed since.
    CEventDataDialog dialog(this, m_pHeader->m_event, m_chain);
    const std::optional<CGameEventInfo> event = dialog.Ask();
    if (!event) return;
    m_pHeader->m_event = *event;
    DoDataExchange(false);
}

void CGameDataPage::LayOut()
{
    if (!IsMade() || !IsLaidOutOnScreen(*this)) return;
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    for (int id : {kWhite, kBlack, kPlace})
        if (wxWindow* control = FindWindow(id)) StretchToParentRightWithMargin(*control);
    // The event edit is left out of the stretching above, because its right end depends on where
    // its button lands.
    KeepButtonRight(ControlArea(), kEvent, kEventButton);
}

CAddGameDataPage::CAddGameDataPage(CPropertySheetEx& sheet, CGameHeader& header, const CResourceChain& chain)
    : CSheetPropertyPage(sheet, kTemplateId, L"ADD_GAME_DATA_PAGE", chain), m_pHeader(&header)
{
    // Both team buttons share one handler; the flag says whose team is edited.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnTeamButton(true); }, kWhiteTeamButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnTeamButton(false); }, kBlackTeamButton);
}

void CAddGameDataPage::BindControls(CControlBindings& bindings)
{
    CSheetPropertyPage::BindControls(bindings);
    // The ratings have two limits, the range 0 to kMaxElo for the value and kEloTextLimit for the
    // length of the text.
    BindSpinEdit(bindings, kWhiteElo, 0, kMaxElo, kEloTextLimit);
    BindSpinEdit(bindings, kBlackElo, 0, kMaxElo, kEloTextLimit);
    for (uint16_t id : {kWhiteTeam, kBlackTeam, kRound})
        BindEditCtx(bindings, id);
    BindEditCtx(bindings, kEco, kEcoTextLimit);
    BindBoldButton(bindings, kWhiteTeamButton);
    BindBoldButton(bindings, kBlackTeamButton);
}

bool CAddGameDataPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    for (int id : {kWhiteElo, kBlackElo, kWhiteTeam, kBlackTeam, kRound, kEco})
        if (wxWindow* control = FindWindow(id)) SetLargeFont(*control);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(221, 0);
    LayOut();
    return true;
}

void CAddGameDataPage::OnFirstActivate()
{
    if (wxWindow* first = FindWindow(kWhiteElo)) first->SetFocus();
}

// The values pass as texts both ways; turning them into ratings and back is left to the load and
// store helpers. There are no lists to fill, so a load can be repeated freely.
bool CAddGameDataPage::DoDataExchange(bool save)
{
    if (save) {
        CAddGameDataValues values;
        values.m_whiteElo = TextOf(*this, kWhiteElo);
        values.m_blackElo = TextOf(*this, kBlackElo);
        values.m_whiteTeam = TextOf(*this, kWhiteTeam);
        values.m_blackTeam = TextOf(*this, kBlackTeam);
        values.m_round = TextOf(*this, kRound);
        values.m_eco = TextOf(*this, kEco);
        StoreAddGameDataValues(values, *m_pHeader);
        return true;
    }
    const CAddGameDataValues values = LoadAddGameDataValues(*m_pHeader);
    SetTextOf(*this, kWhiteElo, values.m_whiteElo);
    SetTextOf(*this, kBlackElo, values.m_blackElo);
    SetTextOf(*this, kWhiteTeam, values.m_whiteTeam);
    SetTextOf(*this, kBlackTeam, values.m_blackTeam);
    SetTextOf(*this, kRound, values.m_round);
    SetTextOf(*this, kEco, values.m_eco);
    return true;
}

void CAddGameDataPage::OnTeamButton(bool white)
{
    DoDataExchange(true);
    // A reference into the shared header, so the assignment after OK changes the header itself and
    // the reload shows it.
    CGameTeamInfo& team = white ? m_pHeader->m_whiteTeam : m_pHeader->m_blackTeam;
    CTeamDataDialog dialog(this, team, m_chain);
    const std::optional<CGameTeamInfo> edited = dialog.Ask();
    if (!edited) return;
    team = *edited;
    DoDataExchange(false);
}

void CAddGameDataPage::LayOut()
{
    if (!IsMade() || !IsLaidOutOnScreen(*this)) return;
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    KeepButtonRight(ControlArea(), kWhiteTeam, kWhiteTeamButton);
    KeepButtonRight(ControlArea(), kBlackTeam, kBlackTeamButton);
}

// The pages are given m_header, the copy, and not the parameter `header`, so the caller's object
// stays unchanged. Members are built in the order of their declaration: m_header must stay
// declared above the page pointers, or the pages would be handed a header not yet built.
CGameDataSheet::CGameDataSheet(wxWindow* parent, CSettingsStore& settings, const CGameHeader& header,
                               const CResourceChain& chain)
    : CPropertySheetEx(parent, wxString()), m_header(header), m_settings(settings),
      m_pageGame(new CGameDataPage(*this, m_header, chain)),
      m_pageExtended(new CAddGameDataPage(*this, m_header, chain))
{
    AddPage(*m_pageGame, "Game");
    AddPage(*m_pageExtended, "Extended");
    // Read after both pages are added, so that the page count passed along is 2 and not 0.
    SetStartPage(ReadActivePage(m_settings, kGameDataSheetPageKey, static_cast<int>(Pages().size())));
}

// Runs after Cancel as well as after OK, so the page is remembered either way. The body runs
// before the base class is taken down, while the active index can still be asked for; the settings
// store must outlive the sheet.
CGameDataSheet::~CGameDataSheet() { WriteActivePage(m_settings, kGameDataSheetPageKey, GetActiveIndex()); }

} // namespace talvorn
