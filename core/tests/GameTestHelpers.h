#pragma once
// Helpers of the game document tests: moves from coordinate text, and a
// listener that logs every call it receives.

#include "core/chess/CoordinateMove.h"
#include "core/chess/Game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvorn {

// The moves of a line in coordinates, separated by blanks.
inline std::string LineText(const CMoveLine& line)
{
    std::wstring text;
    for (int i = 0; i < line.GetSize(); ++i) {
        if (i > 0) text += L' ';
        FormatCoordinateMove(text, line[i].GetMove());
    }
    return std::string(text.begin(), text.end());
}

// The legal move of the position written in coordinates, with the promotion
// code the generator gives it.
inline ChessMove LegalMove(const CPosition& position, const char* text)
{
    ChessMove wanted;
    ParseCoordinateMove(text, wanted);
    CPosition copy = position;
    std::vector<ChessMove> moves;
    copy.GetLegalMoves(moves);
    for (const ChessMove& move : moves) {
        if (move.from == wanted.from && move.to == wanted.to && (move.promotion & 7) == (wanted.promotion & 7))
            return move;
    }
    ADD_FAILURE() << "not a legal move: " << text;
    return wanted;
}

// Enters the moves one by one at the current position with EnterMove.
inline void Play(CGame& game, std::initializer_list<const char*> moves)
{
    for (const char* text : moves)
        game.EnterMove(LegalMove(game.GetCurrentPosition(), text));
}

inline ChessMove Legal(const CGame& game, const char* text) { return LegalMove(game.GetCurrentPosition(), text); }

class CLoggingListener : public CGamePositionListener,
                         public CGamePathListener,
                         public CGameTreeListener,
                         public CGameChangeListener,
                         public CGameAnnotationListener,
                         public CGameResultListener,
                         public CGameHeaderListener {
public:
    void AttachTo(CGame& game)
    {
        game.AddPositionListener(this);
        game.AddPathListener(this);
        game.AddTreeListener(this);
        game.AddChangeListener(this);
        game.AddAnnotationListener(this);
        game.AddResultListener(this);
        game.AddHeaderListener(this);
    }

    void OnPositionChanged(CGame&) override { m_log.push_back("position"); }
    void OnPathChanged(CGame&) override { m_log.push_back("path"); }
    void OnTreeChanged(CGame&, CMoveNode&, int kind, int variation, bool unchanged) override
    {
        m_log.push_back("tree " + std::to_string(kind) + " " + std::to_string(variation) + " " +
                        std::to_string(unchanged ? 1 : 0));
    }
    void OnGameChanged(CGame&) override { m_log.push_back("changed"); }
    void OnAnnotationChanged(CGame&, CMoveNode&) override { m_log.push_back("annotation"); }
    void OnResultChanged(CGame&) override { m_log.push_back("result"); }
    void OnHeaderChanged(CGame&) override { m_log.push_back("header"); }

    // The calls logged since the last Take.
    std::vector<std::string> Take() { return std::exchange(m_log, {}); }

    std::vector<std::string> m_log;
};

using Log = std::vector<std::string>;

} // namespace talvorn
