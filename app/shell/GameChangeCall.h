#pragma once
// A listener that calls back on every change of a game.

#include "core/chess/GameListeners.h"

#include <functional>
#include <utility>

namespace talvorn {

// Calls back on every change of the game that its backup holds: its moves,
// annotations, header and result, the current move, a new game.
class CGameChangeCall final : public CGamePathListener,
                              public CGameTreeListener,
                              public CGameChangeListener,
                              public CGameAnnotationListener,
                              public CGameResultListener,
                              public CGameHeaderListener {
public:
    explicit CGameChangeCall(std::function<void()> call) : m_call(std::move(call)) { }
    void OnPathChanged(CGame&) override { m_call(); }
    void OnTreeChanged(CGame&, CMoveNode&, int, int, bool) override { m_call(); }
    void OnGameChanged(CGame&) override { m_call(); }
    void OnAnnotationChanged(CGame&, CMoveNode&) override { m_call(); }
    void OnResultChanged(CGame&) override { m_call(); }
    void OnHeaderChanged(CGame&) override { m_call(); }

private:
    std::function<void()> m_call;
};

} // namespace talvorn
