// The ordering scores of full move lists (quiet moves by history, with the
// ply's killers first; captures and promotions by their generator score;
// both less the exchange estimate on attacked squares), inline so that the
// full generator can score quiet moves as it writes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/ExchangeLoss.h"
#include "engines/quendra/MoveOrdering.h"

namespace quendra {

// Scores one side's moves at the current ply. While it exists, the ply's
// killers stand in the side's history with their fixed values.
class QuietOrdering {
public:
    explicit QuietOrdering(int side)
        : side_(side), half_(g_ordering.history + side * kHistoryHalf), enemy_(g_board.attackMap[Enemy(side)].entry)
    {
        const int stack = std::clamp(static_cast<int>(g_board.currentPly - g_board.searchStack), 0, kKillerPlies - 1);
        killer1_ = g_ordering.killer[stack][0];
        killer2_ = g_ordering.killer[stack][1];
        saved1_ = half_[killer1_];
        saved2_ = half_[killer2_];
        half_[killer2_] = kKiller2Value;
        half_[killer1_] = kKiller1Value;
    }
    ~QuietOrdering()
    {
        half_[killer1_] = saved1_;
        half_[killer2_] = saved2_;
    }
    QuietOrdering(const QuietOrdering&) = delete;
    QuietOrdering& operator=(const QuietOrdering&) = delete;

    // History row of the side's pieces of `kind` (by destination).
    const uint16_t* HistoryOf(int kind) const { return half_ + (std::max(kind, 1) - 1) * 64; }

    // Score of a quiet move or castling (generator score 0) whose piece's
    // history row is `history`. The exchange estimate counts only for a
    // move onto an attacked square without history. A move written but not
    // kept in the list (`kept` false) gets some score without the estimate.
    int16_t QuietScore(const uint16_t* history, EngineMove move, bool kept = true) const
    {
        const int to = MoveTo(move);
        const int h = history[to];
        const int loss = kept && enemy_[to].attackSignature && h == 0 ? EstimateExchangeLossOf(side_, move) : 0;
        return Clamp(h - loss - 30000);
    }

    // The quiet-move scores of one piece, with what they need of the piece
    // fixed: its history row, and for the exchange estimate its attack
    // weight (none for a pawn: it moves straight, never attacking its
    // destination) and its value. Not for castling.
    class PieceScores {
    public:
        PieceScores(const QuietOrdering& ordering, int side, int kind)
            : history_(ordering.HistoryOf(kind)), own_(g_board.attackMap[side].entry), enemy_(ordering.enemy_),
              moverWeight_(kind == kPawn ? 0 : kAttackWeight[kind]), value_(kPieceValue[kind])
        { }

        // Same as QuietScore for a quiet move of the piece to `to`.
        int16_t At(int to, bool kept = true) const
        {
            const int h = history_[to];
            // With the estimate the score stays above -32767: the loss is
            // at most the piece's value.
            if (kept && h == 0 && enemy_[to].attackSignature) return static_cast<int16_t>(-30000 - LossAt(to));
            return static_cast<int16_t>(std::min(h - 30000, 32767));
        }

    private:
        int LossAt(int to) const
        {
            const exchange_loss_detail::ExchangeWeights w{
                own_[to].attackSignature + own_[to].xrayWeight - moverWeight_,
                static_cast<unsigned>(enemy_[to].attackSignature + enemy_[to].xrayWeight)};
            return exchange_loss_detail::LossOfExchangeByValue(w, value_);
        }

        const uint16_t* history_;
        const AttackEntry* own_;
        const AttackEntry* enemy_;
        unsigned moverWeight_;
        int value_;
    };

    PieceScores ScoresOfPiece(int kind) const { return PieceScores(*this, side_, kind); }

    // Score of any generated entry with its generator score.
    int16_t Score(EngineMove move, int generated) const
    {
        const int to = MoveTo(move);
        const bool quiet = IsQuietKind(MoveKindOf(move));
        const int h = half_[HistoryIndex(move)];
        int loss = 0;
        if (enemy_[to].attackSignature && !(quiet && h != 0)) loss = EstimateExchangeLossOf(side_, move);
        const int score = generated - loss;
        return quiet ? Clamp(h + score - 30000) : TacticalScore(score);
    }

    // Score of a capture, promotion or en passant from its generator score
    // less the exchange estimate.
    static int16_t TacticalScore(int score) { return Clamp(score < 0 ? score - 30000 : score + 30003); }

    // Scores the entries in place, from their generator scores.
    void ScoreEntries(MoveListEntry* first, MoveListEntry* end) const
    {
        for (MoveListEntry* e = first; e < end; ++e) {
            // Move and generator score read as one word (move in the low half).
            uint32_t word;
            std::memcpy(&word, e, sizeof word);
            e->score = Score(static_cast<EngineMove>(word), static_cast<int16_t>(word >> 16));
        }
    }

private:
    static int16_t Clamp(int value) { return static_cast<int16_t>(std::clamp(value, -32767, 32767)); }

    int side_;
    uint16_t* half_;
    const AttackEntry* enemy_;
    uint16_t killer1_, killer2_, saved1_, saved2_;
};

} // namespace quendra
