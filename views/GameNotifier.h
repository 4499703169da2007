#pragma once
// The notifier of one game: it holds one registration in each of the game's
// seven listener lists and passes every call on at once, in subscription
// order, to the windows subscribed to it. The call is synchronous because a
// tree change's node lives only during the call. A window subscribes with
// Subscribe(*this) and keeps the subscription (a pane holds it), so its
// registration ends with it; it receives the calls of every listener
// interface it implements.

#include "core/chess/Game.h"
#include "core/chess/GameListeners.h"
#include "platform/Notifier.h"

#include <type_traits>
#include <vector>

namespace talvorn {

class CGameNotifier final : CGamePositionListener,
                            CGamePathListener,
                            CGameTreeListener,
                            CGameChangeListener,
                            CGameAnnotationListener,
                            CGameResultListener,
                            CGameHeaderListener {
public:
    explicit CGameNotifier(CGame& game, CMessageQueue& queue = CMessageQueue::Main());
    ~CGameNotifier();
    CGameNotifier(const CGameNotifier&) = delete;
    CGameNotifier& operator=(const CGameNotifier&) = delete;

    CGame& GetGame() const { return m_game; }

    // One subscription that ends the listener's registration in every list
    // of an interface it implements.
    template <class Listener>
    [[nodiscard]] CSubscription Subscribe(Listener& listener)
    {
        std::vector<CSubscription> parts;
        if constexpr (std::is_base_of_v<CGamePositionListener, Listener>)
            parts.push_back(m_position.Subscribe(listener));
        if constexpr (std::is_base_of_v<CGamePathListener, Listener>) parts.push_back(m_path.Subscribe(listener));
        if constexpr (std::is_base_of_v<CGameTreeListener, Listener>) parts.push_back(m_tree.Subscribe(listener));
        if constexpr (std::is_base_of_v<CGameChangeListener, Listener>) parts.push_back(m_change.Subscribe(listener));
        if constexpr (std::is_base_of_v<CGameAnnotationListener, Listener>)
            parts.push_back(m_annotation.Subscribe(listener));
        if constexpr (std::is_base_of_v<CGameResultListener, Listener>) parts.push_back(m_result.Subscribe(listener));
        if constexpr (std::is_base_of_v<CGameHeaderListener, Listener>) parts.push_back(m_header.Subscribe(listener));
        return Combine(std::move(parts));
    }

private:
    static CSubscription Combine(std::vector<CSubscription> parts);

    void OnPositionChanged(CGame& game) override;
    void OnPathChanged(CGame& game) override;
    void OnTreeChanged(CGame& game, CMoveNode& currentMove, int kind, int variation, bool unchanged) override;
    void OnGameChanged(CGame& game) override;
    void OnAnnotationChanged(CGame& game, CMoveNode& currentMove) override;
    void OnResultChanged(CGame& game) override;
    void OnHeaderChanged(CGame& game) override;

    CGame& m_game;
    CNotifier<CGamePositionListener> m_position;
    CNotifier<CGamePathListener> m_path;
    CNotifier<CGameTreeListener> m_tree;
    CNotifier<CGameChangeListener> m_change;
    CNotifier<CGameAnnotationListener> m_annotation;
    CNotifier<CGameResultListener> m_result;
    CNotifier<CGameHeaderListener> m_header;
};

} // namespace talvorn
