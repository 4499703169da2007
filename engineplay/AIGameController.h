#pragma once
// Ties the AI kernel to the main frame's current game, the board and the
// clock: the board's move sink for games against the engine, the players'
// names in the header, the "Move!" command, and the relay of hints, threats
// and the coach's blunder alert to the main frame as messages. It runs on the
// user-interface thread; PostCoachAlert and OnEngineMove may run on the
// engine's worker thread and only post.
//
// A blunder alert is bound to the search that raised it: when a search of the
// game's current position starts, the place (ply, moves of the path, position
// key) is noted on the user-interface thread; the worker posts only the
// engine's move and the search's number, and the node is copied from the game
// when the message is handled, provided the game still stands there.

#include "engineplay/AIKernel.h"
#include "engineplay/BoardPlayState.h"
#include "engineplay/FrameLink.h"
#include "engineplay/PlayPrompt.h"
#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"
#include "platform/Registry.h"

#include <optional>
#include <string>
#include <vector>

namespace talvorn {

inline constexpr unsigned IDS_PLAYER = 110;

class CAIGameController : public CCmdTarget,
                          public CBoardMoveSink,
                          public CGamePathListener,
                          public CGameChangeListener,
                          public IEngineMoveReceiver {
public:
    // `frame` receives the messages; `queue` is the one the kernel's reports
    // travel through (the user-interface thread's).
    CAIGameController(CMessageTargetHandle frame, IPlayPrompt& prompt, const CRegistry& registry,
                      CMessageQueue& queue = CMessageQueue::Main());
    ~CAIGameController() override;

    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override;

    CAIKernel& GetKernel() { return m_kernel; }
    // The questions the controller asks the user (the coach's remark).
    IPlayPrompt& Prompt() { return m_prompt; }
    void SetClock(IChessClock* clock);
    void SetBoard(IBoardPlayState* board) { m_board = board; }

    // A game without player names becomes the user's against the engine.
    // A game that `keepsHeader` (a stored, pasted or restored one) keeps its
    // header as it came: its players, event, result and time control stay,
    // and a nameless one is named only once the user plays on in it.
    void AttachGame(IGameMoveHolder* holder, bool keepsHeader = false);
    // The attached game goes on where it was cut short (the backup game at
    // start): when it is the user's game against the engine and the engine
    // is to move at the end of its line, the engine's clock runs and the
    // engine thinks.
    void ResumeGame();
    CGame* GetGame() const { return m_game; }
    // Before the window closes: when the engine in use learns, its search
    // stops (the clock stands) and it saves what it learned; false when that
    // could not be written. Going back instead of closing,
    // ResumeAfterLearningSave starts again what was stopped: the engine's
    // move, its pondering or its analysis.
    bool SaveEngineLearning();
    void ResumeAfterLearningSave();

    // The board's move sink.
    bool OnBoardMove(const ChessMove& move) override { return OnUserMoveEntered(move); }
    bool OnUserMoveEntered(const ChessMove& move);
    // Switches the kernel's analysis; switched on, the clock stops and the
    // user moves both colours.
    void SetAnalysis(bool on);
    // Switches the kernel's engine, on only when one is loaded; switched off
    // from on, the clock stops and the user moves both colours.
    void SetEngineOn(bool on);
    // "Move!": the engine moves for the side to move.
    void OnMoveNow();

    // The blunder alert's sink (engine worker thread).
    void PostCoachAlert(ChessMove engineMove);
    // The frame's handler of kCoachAlertMessage.
    void OnCoachAlert(const CMessage& message);
    void OnCoachAlert(ChessMove engineMove, uint64_t search);

    // Hints and threats (worker or user-interface thread).
    void OnEngineMove(ChessMove move, int kind) override;

    // Navigation leaves a running clock alone; back at the end of the game
    // with the engine to move, the engine thinks again.
    void OnPathChanged(CGame& game) override;
    void OnGameChanged(CGame& game) override;

    // The user's side in a game against the engine: the side to move when
    // neither player is named, else the side named after the user.
    bool FindUserSide(const CGame& game, int& side) const;
    // The names are written only where they are the controller's: see
    // MayNamePlayers.
    void UpdateGameHeader(CGame& game);
    void UpdateGameHeaderForSide(CGame& game, int side);
    void FillPlayerNames(CGameHeader& header, int userSide) const;
    // The device owner's name, else string 110 "Player".
    std::wstring GetUserName() const;

private:
    struct AlertPlace {
        uint64_t search = 0;
        int ply = -1;
        uint64_t key = 0;
        std::vector<ChessMove> path;
    };

    void OnSearchStarted(uint64_t search);
    bool IsOnCurrentPath(const AlertPlace& place) const;
    // Takes the user's move at the place back, with what followed it.
    void TakeBack(const AlertPlace& place);
    // The user may move only `side`; the board turns to it once per game.
    void LetUserMove(int side);
    void UpdateHeaderFor(CGame& game, bool found, int side, bool copyTimeControl);
    // Whether the controller may write the players' names: a header without
    // names, or, in a game that does not keep its header, the user's game
    // against an engine (the user's name on one side, an engine's or none on
    // the other). Names of other players, or typed by the user, stay.
    bool MayNamePlayers(const CGameHeader& header) const;
    bool IsEngineName(const std::wstring& name) const;
    void StartClockIfStopped();
    void LetBothMoveIfAnyMay();
    void DetachGame();

    CMessageTargetHandle m_frame;
    IPlayPrompt& m_prompt;
    const CRegistry& m_registry;
    IChessClock* m_clock = nullptr;
    CGame* m_game = nullptr;
    IGameMoveHolder* m_holder = nullptr;
    CAIKernel m_kernel;
    IBoardPlayState* m_board = nullptr;
    bool m_boardTurned = false;
    bool m_keepsHeader = false;
    AlertPlace m_alertPlace;
    // What SaveEngineLearning stopped.
    std::optional<CAIKernel::State> m_stoppedForSave;
    bool m_clockStoppedForSave = false;
};

} // namespace talvorn
