#pragma once
// The pair of chess clocks of the main frame (child 113): White's in the left
// half, Black's in the right half. A one-second timer runs the clock of the
// side to move (down under a time control, up without one), the running
// clock's colon blinks, and a clock that reaches zero loses the game on time.
// The clock follows the game through its listener lists; the engine kernel
// and the game controller drive it through IChessClock.

#include "core/chess/Game.h"
#include "engineplay/AIKernelInterfaces.h"
#include "views/ClockModel.h"
#include "widgets/ui/PaneWindow.h"

#include <wx/timer.h>

namespace talvorn {

class CGameNotifier;

inline constexpr int kClockWindowId = 113;

class CWinClock : public CPaneWindow,
                  public IChessClock,
                  public CGamePathListener,
                  public CGameTreeListener,
                  public CGameChangeListener,
                  public CGameAnnotationListener,
                  public CGameResultListener {
public:
    static constexpr int kStartTime = CClockModel::kStartTime;

    CWinClock(wxWindow* parent, wxWindowID id = kClockWindowId, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
    ~CWinClock() override;

    // Follows the game through its notifier (null: none) and shows its
    // clocks (SetFromGame); the registration is held until the next call or
    // the window's end.
    void FollowGame(CGameNotifier* notifier) override;
    CGame* GetGame() const { return m_game; }

    int GetWhiteTime() const override { return m_model.GetTime(0); }
    int GetBlackTime() const override { return m_model.GetTime(1); }
    int GetWhiteIncrement() const override { return m_model.GetIncrement(); }
    int GetBlackIncrement() const override { return m_model.GetIncrement(); }
    void SetWhiteTime(int milliseconds) override { m_model.SetTime(0, milliseconds); }
    void SetBlackTime(int milliseconds) override { m_model.SetTime(1, milliseconds); }
    int GetMovesToGo() const override { return m_model.GetMovesToGo(); }
    bool IsRunning() const override { return m_model.IsRunning(); }
    void Start() override;
    void Stop() override;
    void ResetFromGame(const CGame& game) override { SetFromGame(&game); }
    int MoveMade() override;
    void ApplyMoveTime(int milliseconds) override;
    // The clock state from the game's header and the times stored at the
    // moves played up to its current position.
    void SetFromGame(const CGame* game);

    // One timer event: charges the time since the last one to the side to move.
    void OnTick();
    // The text one clock shows now (for the tests and the paint).
    std::wstring ClockText(int side) const { return m_model.ClockText(side); }
    const CClockState& State() const { return m_model.State(); }
    // Both clocks: the side to move on the window colour, the other on the
    // button face.
    void Render(wxDC& dc, const wxSize& size) override;

    void OnPathChanged(CGame& game) override;
    void OnTreeChanged(CGame& game, CMoveNode& currentMove, int kind, int variation, bool unchanged) override;
    void OnGameChanged(CGame& game) override;
    void OnAnnotationChanged(CGame& game, CMoveNode& currentMove) override;
    void OnResultChanged(CGame& game) override;

    // Where a side's time is drawn in a clock of the size.
    static wxRect ClockRect(int side, const wxSize& size);

private:
    CGame* m_game = nullptr;

    CClockModel m_model;
    wxTimer m_timer;
};

} // namespace talvorn
