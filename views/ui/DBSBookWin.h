#pragma once
// The opening book pane (child 144 of the frame): the book move list over a
// win/draw/loss bar of the selected move. Its logic is CBookPaneModel; it
// hears of the book sources through the frame's CBookNotifier, of the
// engine's book through the CEngineNotifier and of the game through the
// CGameNotifier, and registers with nothing else. Its menu (the list's menu
// 239) and its commands go to the pane model, then to the route the frame
// gives. It stores "BookWin:ShowStatistics", "BookWin:IsOnlineBook" and the
// list's columns ("BookList") with the frame's settings. The pane takes no
// focus itself: Tab goes to the list.

#include "views/book/BookPaneModel.h"
#include "views/ui/BookListCtrl.h"
#include "views/ui/GraphBar.h"
#include "widgets/ui/PaneWindow.h"
#include "core/util/SettingKeys.h"

namespace talvorn {

inline constexpr int kBookPaneId = 144;
inline constexpr int kBookResultBarId = 148;

class CDBSBookWin : public CPaneWindow, private IBookPaneView {
public:
    CDBSBookWin(wxWindow* parent, wxWindowID id = kBookPaneId, const CResourceChain& chain = CResourceChain::Program(),
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CDBSBookWin() override;

    CBookPaneModel& Model() { return m_model; }
    CBookListCtrl* GetList() const { return m_list; }
    CResultBar* GetResultBar() const { return m_bar; }

    // The frame's notifiers (null detaches); the local source becomes
    // current unless one is.
    void Attach(CBookNotifier* books, CEngineNotifier* engine);
    // The game to follow (null leaves it) and where played moves go.
    void FollowGame(CGameNotifier* game, CBoardMoveSink* moveSink);
    // Where played moves go while the pane follows a game handed over by
    // the one-argument FollowGame.
    void SetMoveSink(CBoardMoveSink* moveSink) { m_moveSink = moveSink; }
    void FollowGame(CGameNotifier* game) override { FollowGame(game, game != nullptr ? m_moveSink : nullptr); }
    void FollowEngine(CEngineNotifier* engine) override;
    // Where the menu's commands go after the pane's (the frame's route).
    void SetContextMenuTarget(CCmdTarget* target) { m_menuRoute.m_next = target; }

    CCmdTarget* CommandTarget() override { return &m_model; }
    // The focus goes to the list.
    void SetFocus() override;
    void LoadSettings(const CSettingsStore& store) override;
    void SaveSettings(CSettingsStore& store) const override;

private:
    void ShowListMode(bool statistics) override;
    void LayoutChildren(bool showBar) override;
    void ShowResults(const CBookStatistics* statistics) override;

    class CMenuRoute : public CCmdTarget {
    public:
        bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override
        {
            return RouteCmdMsg({m_own, m_next}, id, code, ui, probe);
        }
        CCmdTarget* m_own = nullptr;
        CCmdTarget* m_next = nullptr;
    };

    CBookPaneModel m_model;
    CBoardMoveSink* m_moveSink = nullptr;
    CMenuRoute m_menuRoute;
    CBookListCtrl* m_list = nullptr;
    CResultBar* m_bar = nullptr;
};

} // namespace talvorn
