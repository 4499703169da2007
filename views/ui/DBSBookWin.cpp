/*
 * Places a book move list above a result bar and ties both to the pane model. Size, visibility and
 * selection events go from the windows to the model, and the model drives the windows through the
 * view methods ShowListMode, LayoutChildren and ShowResults. Those methods use the child pointers
 * unchecked, so the model may know the view only while both children exist.
 */
#include "views/ui/DBSBookWin.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "core/util/SettingKeys.h"
#include "widgets/ui/FocusInside.h"

namespace talvorn {

CDBSBookWin::CDBSBookWin(wxWindow* parent, wxWindowID id, const CResourceChain& chain, const wxPoint& position,
                         const wxSize& size)
    : CPaneWindow(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE)
{
    m_list = new CBookListCtrl(this, kBookListId, m_model.List(), chain);
    m_bar = new CResultBar(this, kBookResultBarId);
    m_bar->Hide();
    // The pane and the bar, which only shows, hand the focus on to the list.
    SetCanFocus(false);
    m_bar->SetCanFocus(false);
    m_menuRoute.m_own = &m_model;
    m_list->SetMenuTarget(&m_menuRoute);
    m_model.SetView(this);
    // The show event reports only later changes, so the model is given the present state once
    // here.
    m_model.SetVisible(IsShown());

    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        LayoutChildren(m_model.ShowsBar());
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        // Visibility follows this pane's own show event only, not one that comes from another
        // window.
        if (event.GetEventObject() == this) m_model.SetVisible(event.IsShown());
    });
    // A row the list selects: the bar shows its results.
    Bind(EVT_LIST_EX_SELECTED, [this](wxCommandEvent& event) {
        if (event.GetEventObject() == m_list) m_model.List().SetSelection(event.GetInt());
    });
    // The row menu's commands: the pane's route first, else on to the parent.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        if (!m_menuRoute.ExecuteCommand(CommandFromWxId(event.GetId()))) event.Skip();
    });
}

CDBSBookWin::~CDBSBookWin()
{
    // The view goes first, so the model can't reach children that are being destroyed. The list's
    // destructor writes to the model's list; left to the base class, it would run after m_model is
    // gone.
    m_model.SetView(nullptr);
    // The list shows the model: it goes while the model still exists.
    DestroyChildren();
    m_list = nullptr;
    m_bar = nullptr;
    EndSubscriptions();
    m_model.FollowGame(nullptr, nullptr);
    m_model.SetNotifier(nullptr);
    m_model.FollowEngine(nullptr);
}

void CDBSBookWin::SetFocus() { FocusFirstControlInside(*this); }

void CDBSBookWin::Attach(CBookNotifier* books, CEngineNotifier* engine)
{
    m_model.SetNotifier(books);
    m_model.FollowEngine(engine);
}

void CDBSBookWin::FollowEngine(CEngineNotifier* engine) { m_model.FollowEngine(engine); }

void CDBSBookWin::FollowGame(CGameNotifier* game, CBoardMoveSink* moveSink) { m_model.FollowGame(game, moveSink); }

void CDBSBookWin::LoadSettings(const CSettingsStore& store)
{
    m_list->LoadColumns(store);
    // A missing key reads as 0 and gives the plain move list. The columns are loaded first, so a
    // switch to the report finds their stored state.
    m_model.SetStatisticsShown(store.GetInt(kBookStatisticsKey, 0) != 0);
}

void CDBSBookWin::SaveSettings(CSettingsStore& store) const
{
    m_list->SaveState(store);
    store.SetInt(kBookStatisticsKey, m_model.IsStatisticsShown() ? 1 : 0);
    store.SetInt(kOnlineBookKey, m_model.IsOnlineCurrent() ? 1 : 0);
}

void CDBSBookWin::ShowListMode(bool statistics) { m_list->SetStatisticsView(statistics); }

void CDBSBookWin::LayoutChildren(bool showBar)
{
    const wxSize client = GetClientSize();
    if (showBar) {
        const int height = GraphBarHeight();
        m_bar->SetSize(0, client.y - height, client.x, height);
        m_bar->Show();
        // With a client height of 300 and a bar of 20, the bar starts at 280 and the list gets
        // 280. With a height of only 10 the difference is -10, which the clamp turns into an empty
        // list.
        m_list->SetSize(0, 0, client.x, std::max(client.y - height, 0));
    } else {
        m_bar->Hide();
        m_list->SetSize(0, 0, client.x, client.y);
    }
    m_bar->Refresh();
    m_list->Refresh();
}

void CDBSBookWin::ShowResults(const CBookStatistics* statistics)
{
    if (statistics == nullptr) {
        m_bar->ClearSegments();
        m_bar->Refresh();
        return;
    }
    // Redrawing is held back while the three segments change, so the bar isn't painted with old
    // and new counts mixed.
    m_bar->SetRedraw(false);
    m_bar->SetSegment(0, statistics->m_whiteWins, 0x00FF00, 0x000000);
    m_bar->SetSegment(1, statistics->m_draws, 0xA0A0A0, 0x000000);
    m_bar->SetSegment(2, statistics->m_blackWins, 0x0000FF, 0xFFFFFF);
    m_bar->SetRedraw(true);
    m_bar->Refresh(true);
}

} // namespace talvorn
