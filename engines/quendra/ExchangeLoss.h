// The expected material loss of the piece making a move when the opponent
// attacks its destination, inline for the move scorers, which ask it for
// many moves of a list.
#pragma once

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/ExchangeTables.h"

namespace quendra {

namespace exchange_loss_detail {
// Attack weights on a move's destination: the mover's side's without the
// moving piece (a pawn moving straight never attacked the square) and the
// opponent's.
struct ExchangeWeights {
    unsigned own, enemy;
};

inline ExchangeWeights DestinationWeights(int side, int kind, int from, int to)
{
    const AttackEntry& own = g_board.attackMap[side].entry[to];
    const AttackEntry& opp = g_board.attackMap[Enemy(side)].entry[to];
    ExchangeWeights w{static_cast<unsigned>(own.attackSignature + own.xrayWeight),
                      static_cast<unsigned>(opp.attackSignature + opp.xrayWeight)};
    const bool straightPawn = kind == kPawn && FileOf(from) == FileOf(to);
    if (!straightPawn) w.own -= kAttackWeight[kind];
    return w;
}

// Loss of a piece worth `value`.
inline int LossOfExchangeByValue(ExchangeWeights w, int value)
{
    if (static_cast<int>(w.own) < 0) w.own = 0;
    const int loss = value - ExchangeOutcomeValue(w.own, w.enemy);
    return loss > 0 ? loss : 0;
}

inline int LossOfExchange(ExchangeWeights w, int kind) { return LossOfExchangeByValue(w, kPieceValue[kind]); }
} // namespace exchange_loss_detail

// A pawn promoting to a queen: the sliders of both colours behind it on the
// line from its origin to its destination join the exchange once it has moved.
int PromotionExchangeLoss(EngineMove move);

// Same as ExchangeLoss (MoveGeneration.h), for a move of `side`'s piece: the
// scorers know the colour of their list's movers.
inline int EstimateExchangeLossOf(int side, EngineMove move)
{
    if (MoveKindOf(move) == kMovePromoteQueen) return PromotionExchangeLoss(move);
    const int from = MoveFrom(move);
    const int kind = g_board.pieceKind[from];
    return exchange_loss_detail::LossOfExchange(
        exchange_loss_detail::DestinationWeights(side, kind, from, MoveTo(move)), kind);
}

// Same as ExchangeLoss (MoveGeneration.h).
inline int EstimateExchangeLoss(EngineMove move)
{
    return EstimateExchangeLossOf(g_board.pieceColour[MoveFrom(move)], move);
}

} // namespace quendra
