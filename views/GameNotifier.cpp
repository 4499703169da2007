/*
 * Stands between one game and its windows: the constructor registers with the game's listener
 * lists, and each callback is repeated to the subscribers of the matching notifier. Combine joins
 * a window's separate registrations into one subscription.
 */
#include "views/GameNotifier.h"

#include <memory>

namespace talvorn {

CGameNotifier::CGameNotifier(CGame& game, CMessageQueue& queue)
    : m_game(game), m_position(queue), m_path(queue), m_tree(queue), m_change(queue), m_annotation(queue),
      m_result(queue), m_header(queue)
{
    // Registration waits until the notifiers are constructed, since a callback uses them.
    m_game.AddPositionListener(this);
    m_game.AddPathListener(this);
    m_game.AddTreeListener(this);
    m_game.AddChangeListener(this);
    m_game.AddAnnotationListener(this);
    m_game.AddResultListener(this);
    m_game.AddHeaderListener(this);
}

CGameNotifier::~CGameNotifier()
{
    // Mirrors the constructor, so the game keeps no pointer to a destroyed object. The game must
    // therefore outlive the notifier.
    m_game.RemovePositionListener(this);
    m_game.RemovePathListener(this);
    m_game.RemoveTreeListener(this);
    m_game.RemoveChangeListener(this);
    m_game.RemoveAnnotationListener(this);
    m_game.RemoveResultListener(this);
    m_game.RemoveHeaderListener(this);
}

CSubscription CGameNotifier::Combine(std::vector<CSubscription> parts)
{
    // The closure shares the list through a pointer: copying the closure copies no subscription,
    // and End can still change the parts although the lambda is const.
    auto held = std::make_shared<std::vector<CSubscription>>(std::move(parts));
    return CSubscription([held] {
        for (CSubscription& part : *held)
            part.End();
    });
}

void CGameNotifier::OnPositionChanged(CGame& game)
{
    // Here and below, the lambda holds references to the callback's arguments, so it may run only
    // during this call.
    m_position.Notify([&](CGamePositionListener& listener) { listener.OnPositionChanged(game); });
}

void CGameNotifier::OnPathChanged(CGame& game)
{
    m_path.Notify([&](CGamePathListener& listener) { listener.OnPathChanged(game); });
}

void CGameNotifier::OnTreeChanged(CGame& game, CMoveNode& currentMove, int kind, int variation, bool unchanged)
{
    m_tree.Notify(
        [&](CGameTreeListener& listener) { listener.OnTreeChanged(game, currentMove, kind, variation, unchanged); });
}

void CGameNotifier::OnGameChanged(CGame& game)
{
    m_change.Notify([&](CGameChangeListener& listener) { listener.OnGameChanged(game); });
}

void CGameNotifier::OnAnnotationChanged(CGame& game, CMoveNode& currentMove)
{
    m_annotation.Notify([&](CGameAnnotationListener& listener) { listener.OnAnnotationChanged(game, currentMove); });
}

void CGameNotifier::OnResultChanged(CGame& game)
{
    m_result.Notify([&](CGameResultListener& listener) { listener.OnResultChanged(game); });
}

void CGameNotifier::OnHeaderChanged(CGame& game)
{
    m_header.Notify([&](CGameHeaderListener& listener) { listener.OnHeaderChanged(game); });
}

} // namespace talvorn
