#pragma once
// Stand-ins the game controller's tests hand it: a clock that only knows
// whether it runs, and a game that takes every move (unless told to refuse).

#include "core/chess/Game.h"
#include "engineplay/AIKernelInterfaces.h"
#include "engineplay/FrameLink.h"

namespace talvorn::enginetest {

class CStillClock : public IChessClock {
public:
    int GetWhiteTime() const override { return 0; }
    int GetBlackTime() const override { return 0; }
    int GetWhiteIncrement() const override { return 0; }
    int GetBlackIncrement() const override { return 0; }
    void SetWhiteTime(int) override { }
    void SetBlackTime(int) override { }
    int GetMovesToGo() const override { return 0; }
    bool IsRunning() const override { return running; }
    void Start() override { running = true; }
    void Stop() override { running = false; }
    void ResetFromGame(const CGame&) override { ++resets; }
    int MoveMade() override { return 0; }
    void ApplyMoveTime(int) override { }
    bool running = false;
    int resets = 0;
};

class CGameHolder : public IGameMoveHolder {
public:
    CGame* GetGame() const override { return &game; }
    bool EnterMove(const ChessMove& move) override
    {
        if (refuse) return false;
        game.EnterMove(move);
        return true;
    }
    mutable CGame game;
    bool refuse = false;
};

} // namespace talvorn::enginetest
