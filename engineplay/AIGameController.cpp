/*
 * Runs a game between the user and the engine. A move from the board is entered in the game, then
 * header, clock and board are brought up to date, and last the kernel is told, which looks for the
 * reply. Coach alerts and hints may come from the engine's worker, so they are posted to the
 * frame, and an alert touches game and clock only once its message is handled. Game listeners
 * close the loop: navigation or an edit resets a standing clock, and a return to the end of the
 * line can set the engine thinking again. Clock, board and game are optional and tested before
 * use; without an attached game, moves, resuming and alerts end early.
 */
#include "engineplay/AIGameController.h"

#include "core/chess/MoveNode.h"
#include "core/util/StringTable.h"
#include "core/util/TextUtilities.h"
#include "engineplay/InstalledEngines.h"
#include "platform/DeviceInfo.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace talvorn {

namespace {

// The built-in word is registered only when the string table has no text for the id, so a text put
// there earlier wins. The once flag makes concurrent first calls register it a single time.
const std::wstring& PlayerText()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (LoadResourceString(IDS_PLAYER).empty()) RegisterString(IDS_PLAYER, L"Player");
    });
    return LoadResourceString(IDS_PLAYER);
}

// Tests a copy, so whatever the end-of-game check does to the position leaves the game itself
// untouched.
bool IsOver(const CGame& game)
{
    CPosition position = game.GetCurrentPosition();
    return IsGameOver(position);
}

} // namespace

CAIGameController::CAIGameController(CMessageTargetHandle frame, IPlayPrompt& prompt, const CRegistry& registry,
                                     CMessageQueue& queue)
    : m_frame(frame), m_prompt(prompt), m_registry(registry), m_kernel(queue)
{
    // Both sinks lead to the same post, so the frame gets one kind of message whichever of the two
    // raises the alert.
    m_kernel.GetBlunderAlert().SetSink([this](ChessMove move) { PostCoachAlert(move); });
    m_kernel.SetCoachAlertSink([this](ChessMove move) { PostCoachAlert(move); });
    // The kernel calls this hook before it hands the search to the engine, so the alert's place is
    // already noted when the first report of that search can arrive.
    m_kernel.SetSearchStartedHook([this](uint64_t search) { OnSearchStarted(search); });

    OnCommand(ID_MOVE_NOW, [this](unsigned) { OnMoveNow(); });
}

CAIGameController::~CAIGameController()
{
    // The kernel stops its search first, so no worker call reaches a
    // half-destroyed controller.
    m_kernel.StopEngine();
    // The callbacks capture this object while the kernel, a member, outlives the destructor's
    // body; emptied here, they cannot be called during the kernel's own teardown.
    m_kernel.GetBlunderAlert().SetSink({});
    m_kernel.SetCoachAlertSink({});
    m_kernel.SetSearchStartedHook({});
    DetachGame();
}

// Returning true ends the routing, so no later target can enable the item again. Only the update
// requests are answered here; the commands themselves go on to the base class.
bool CAIGameController::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    // "Execute" is refused for a side the user may not move, and "Null Move"
    // while the engine plays the game; otherwise the next target decides
    // (the game's editing commands know whether the game may be edited and
    // allows a null move).
    if (id == ID_EXECUTE && code == CN_UPDATE_COMMAND_UI && ui != nullptr && m_game != nullptr && m_board != nullptr &&
        !m_board->CanUserMove(m_game->GetCurrentPosition().GetSideToMove())) {
        ui->Enable(false);
        return true;
    }
    // During analysis the engine is on too, yet the null move passes on to the next target: the
    // engine then plays no side whose turn could be skipped.
    if (id == ID_NULL_MOVE && code == CN_UPDATE_COMMAND_UI && ui != nullptr &&
        (m_game == nullptr || (m_kernel.IsEngineOn() && !m_kernel.IsAnalysisOn()))) {
        ui->Enable(false);
        return true;
    }
    return CCmdTarget::OnCmdMsg(id, code, ui, probe);
}

// Controller and kernel keep the same pointer: the controller starts and stops the clock, the
// kernel reads it for the engine's time limits. Setting one without the other would split them.
void CAIGameController::SetClock(IChessClock* clock)
{
    m_clock = clock;
    m_kernel.SetClock(clock);
}

// Clears only the controller's own link, and a second call does nothing. The kernel keeps its game
// until its AttachGame or its destructor runs.
void CAIGameController::DetachGame()
{
    if (m_game == nullptr) return;
    m_game->RemovePathListener(this);
    m_game->RemoveChangeListener(this);
    m_game = nullptr;
}

void CAIGameController::AttachGame(IGameMoveHolder* holder, bool keepsHeader)
{
    DetachGame();
    m_holder = holder;
    m_keepsHeader = keepsHeader;
    m_game = holder != nullptr ? holder->GetGame() : nullptr;
    // The empty place has search 0 and ply -1, so an alert still queued for the former game is
    // refused by OnCoachAlert.
    m_alertPlace = AlertPlace();
    // The kernel registers its listeners before the controller does. The controller's path handler
    // tests for an idle kernel, a state that the kernel's own path handler brings about.
    m_kernel.AttachGame(m_game);
    if (m_game != nullptr) {
        m_game->AddPathListener(this);
        m_game->AddChangeListener(this);
        if (!keepsHeader) UpdateGameHeader(*m_game);
    }
    // The one automatic turn of the board is available again for the new game.
    m_boardTurned = false;
}

void CAIGameController::ResumeGame()
{
    // A kernel that is busy is left alone, as is a game looked at before its end: a move started
    // there would not continue the line that was cut short.
    if (m_game == nullptr || !m_kernel.IsEngineOn() || m_kernel.IsAnalysisOn() || !m_game->IsAtLineEnd() ||
        IsOver(*m_game) || m_kernel.GetState() != CAIKernel::kIdle)
        return;
    int userSide = 0;
    // In a nameless game FindUserSide answers the side to move, which equals the side compared
    // here, so such a game is not resumed. With the user as White (0) and Black (1) to move, the
    // engine goes on.
    if (!FindUserSide(*m_game, userSide) || m_game->GetCurrentPosition().GetSideToMove() == userSide) return;
    LetUserMove(userSide);
    // The clock runs before the kernel starts, because a forced move may be entered before
    // StartEngineMove returns.
    StartClockIfStopped();
    m_kernel.StartEngineMove();
}

namespace {

// The engine keeps a learning file and learning is on.
bool EngineLearns(CEngineLibrary& engine)
{
    // The first check option of that name settles the matter, letter case ignored. An engine
    // without one counts as not learning.
    for (const CEngineOption& option : engine.GetAllOptions())
        if (option.m_type == kOptionCheck && EqualsNoCase(option.m_name, L"Position Learning"))
            return option.FormatValue(engine.GetName(), engine.GetAppliedValues()) == L"true";
    return false;
}

} // namespace

bool CAIGameController::SaveEngineLearning()
{
    // Cleared before the early return, so a following ResumeAfterLearningSave finds nothing to
    // restart from an earlier attempt.
    m_stoppedForSave.reset();
    m_clockStoppedForSave = false;
    CEngineLibrary& engine = m_kernel.GetEngine();
    if (!engine.IsLoaded() || engine.IsFailed() || !EngineLearns(engine)) return true;
    // The engine writes its file only while it does not search.
    m_stoppedForSave = m_kernel.GetState();
    // Noted before the stop below, as is the kernel's state: EndSearch leaves the kernel idle, and
    // afterwards neither could be read back.
    m_clockStoppedForSave = m_clock != nullptr && m_clock->IsRunning();
    if (m_clockStoppedForSave) m_clock->Stop();
    // EndSearch leaves the analysis switch and the expected reply in place;
    // ResumeAfterLearningSave needs both to restart analysis or pondering.
    m_kernel.EndSearch();
    return engine.SetOption(L"Save Learning", L"");
}

void CAIGameController::ResumeAfterLearningSave()
{
    // Taking the records out empties them, so a second call returns without starting anything.
    const std::optional<CAIKernel::State> stopped = std::exchange(m_stoppedForSave, std::nullopt);
    const bool clockStopped = std::exchange(m_clockStoppedForSave, false);
    if (!stopped) return;
    if (clockStopped) StartClockIfStopped();
    switch (*stopped) {
    case CAIKernel::kThinking:
    // A book lookup is begun again like a thinking search: ResumeGame goes through
    // StartEngineMove, which asks the book first.
    case CAIKernel::kBookLookup: ResumeGame(); break;
    case CAIKernel::kPondering: m_kernel.StartPondering(); break;
    case CAIKernel::kAnalysing: m_kernel.RestartAnalysis(); break;
    default: break;
    }
}

void CAIGameController::SetAnalysis(bool on)
{
    if (m_kernel.IsAnalysisOn() == on) return;
    m_kernel.SetAnalysis(on);
    // Switched off, the board still lets both colours move; the next user move narrows it again
    // through LetUserMove.
    if (!on) return;
    if (m_clock != nullptr && m_clock->IsRunning()) m_clock->Stop();
    if (m_board != nullptr) m_board->SetUserMayMove(true, true);
}

void CAIGameController::SetEngineOn(bool on)
{
    const bool wasOn = m_kernel.IsEngineOn();
    // A request to switch on without a loaded engine becomes a switch off, so it also runs on into
    // the lines that free both colours.
    m_kernel.SetEngineOn(on && m_kernel.GetEngine().IsLoaded());
    if (m_kernel.IsEngineOn()) return;
    if (wasOn && m_clock != nullptr && m_clock->IsRunning()) m_clock->Stop();
    if (m_board == nullptr) return;
    m_board->SetUserMayMove(true, true);
    m_board->UpdateBoard();
}

void CAIGameController::LetUserMove(int side)
{
    if (m_board == nullptr) return;
    // Side 0 is White and side 1 Black, the order in which the board takes its two permissions.
    m_board->SetUserMayMove(side == 0, side == 1);
    // The flag is set only when the board really turns. With side 1 and White at the bottom it
    // turns once; if the user then turns it back, later moves leave it so.
    if (m_board->GetBottomSide() != side && !m_boardTurned) {
        m_board->SetBottomSide(side);
        m_boardTurned = true;
    }
    m_board->UpdateBoard();
}

void CAIGameController::StartClockIfStopped()
{
    if (m_clock != nullptr && !m_clock->IsRunning()) m_clock->Start();
}

bool CAIGameController::OnUserMoveEntered(const ChessMove& move)
{
    if (m_game == nullptr || m_holder == nullptr) return false;
    // Read before the move is entered, because afterwards the other side is to move. This value
    // names the user's colour for the header and the board below.
    const int side = m_game->GetCurrentPosition().GetSideToMove();
    if (m_board != nullptr && !m_board->CanUserMove(side)) return false;
    if (!m_holder->EnterMove(move)) return false;
    // Without an opponent the entered move is all there is to do. In analysis the kernel follows
    // the game through its position listener.
    if (!m_kernel.IsEngineOn() || m_kernel.IsAnalysisOn()) return true;
    // The header comes before the clock starts: it may take over the level's time control and
    // reset the clock from it.
    UpdateGameHeaderForSide(*m_game, side);
    if (!IsOver(*m_game)) StartClockIfStopped();
    LetUserMove(side);
    // The kernel comes last, since a forced reply may be entered before this call returns, and
    // header, clock and board must be settled by then.
    m_kernel.OnUserMove(move);
    return true;
}

void CAIGameController::OnMoveNow()
{
    if (m_game == nullptr) return;
    if (m_board != nullptr) m_board->SetMoveSink(this);
    // The engine takes the side to move and the user the other: with White (0) to move, 1 - 0
    // gives the user Black.
    const int notToMove = 1 - m_game->GetCurrentPosition().GetSideToMove();
    if (!m_kernel.IsAnalysisOn()) {
        LetUserMove(notToMove);
        UpdateGameHeaderForSide(*m_game, notToMove);
        StartClockIfStopped();
    }
    if (!m_kernel.IsEngineOn()) m_kernel.SetEngineOn(true);

    switch (m_kernel.GetState()) {
    case CAIKernel::kIdle:
        if (m_kernel.IsAnalysisOn())
            m_kernel.StartAnalysis();
        else
            m_kernel.StartEngineMove();
        break;
    // The best move of an analysis is stored by the kernel but not posted as a message, so it has
    // to be played from here.
    case CAIKernel::kAnalysing:
        m_kernel.StopEngine();
        if (!m_kernel.IsAnalysingCurrentPosition()) {
            // The engine is locked on another position: its best move
            // belongs there, so the engine starts a move of its own here.
            m_kernel.SetAnalysis(false);
            m_kernel.StartEngineMove();
            break;
        }
        // In threat mode the best move belongs to the position after a passed turn. The null move
        // is entered first; without it the move would be one for the wrong side.
        if (m_kernel.IsThreatMode()) {
            if (!m_kernel.CanSnapshotPlayNullMove()) break;
            m_game->EnterMove(ChessMove());
        }
        m_kernel.PlayEngineMove();
        break;
    case CAIKernel::kThinking:
        // A "Move!" while the coach still judges the user's move is dropped,
        // so a blunder is warned of all the same.
        if (m_kernel.IsCoachJudging()) break;
        // The best move found so far arrives and is played.
        m_kernel.StopEngine();
        break;
    case CAIKernel::kPondering:
        m_kernel.StopEngine();
        // The engine now moves in the user's place, so there is no user move for the coach to
        // judge.
        m_kernel.GetBlunderAlert().Disarm();
        m_kernel.StartEngineMove();
        break;
    default: break;
    }
}

void CAIGameController::OnSearchStarted(uint64_t search)
{
    if (m_game == nullptr) return;
    m_alertPlace.search = search;
    m_alertPlace.ply = m_game->GetCurrentPly();
    m_alertPlace.key = m_game->GetCurrentPosition().GetStateKey();
    m_alertPlace.path.clear();
    // The path gets exactly `ply` moves; IsOnCurrentPath indexes it up to that count without a
    // further check.
    for (int ply = 0; ply < m_alertPlace.ply; ++ply)
        m_alertPlace.path.push_back(m_game->GetMoveAt(ply).GetMove());
}

void CAIGameController::PostCoachAlert(ChessMove engineMove)
{
    m_frame.PostMessage(kCoachAlertMessage, CAIKernel::Pack(engineMove), 0, MakePayload(m_kernel.GetSearchNumber()));
}

void CAIGameController::OnCoachAlert(const CMessage& message)
{
    // A message without a payload yields search 0, which the overload below refuses.
    const uint64_t* search = message.PayloadValue<uint64_t>();
    OnCoachAlert(CAIKernel::Unpack(static_cast<uint32_t>(message.m_wParam)), search != nullptr ? *search : 0);
}

bool CAIGameController::IsOnCurrentPath(const AlertPlace& place) const
{
    // A place before ply 1 has no user move to judge, and a game standing earlier than the place
    // has already left it.
    if (m_game == nullptr || place.ply < 1 || m_game->GetCurrentPly() < place.ply) return false;
    for (int ply = 0; ply < place.ply; ++ply)
        if (m_game->GetMoveAt(ply).GetMove() != place.path[static_cast<size_t>(ply)]) return false;
    // The key can be compared only while the game stands at the noted ply. Noted at ply 5, a game
    // at ply 6 with the same first five moves still counts, so the engine's answer does not void
    // the alert.
    return m_game->GetCurrentPly() != place.ply || m_game->GetCurrentPosition().GetStateKey() == place.key;
}

void CAIGameController::OnCoachAlert(ChessMove engineMove, uint64_t search)
{
    // A copy, because a search started while the box is open would overwrite the member.
    const AlertPlace place = m_alertPlace;
    if (search == 0 || search != place.search || !IsOnCurrentPath(place)) return;
    CMoveNode node;
    node.AssignWithVariations(m_game->GetMoveAt(place.ply - 1));
    const CPosition& start = m_game->GetStartPosition();
    // Plies count from White's first move: a start at move 12 with Black to move gives 11 * 2 + 1
    // = 23, and a place at ply 3 is then shown as 26.
    const int startPly = (start.GetMoveNumber() - 1) * 2 + (start.GetSideToMove() == 0 ? 0 : 1);
    // The box shows on the position after the user's move: the engine's
    // answer, should it come meanwhile, waits until the box is closed, and
    // the clocks stand while the user reads it.
    m_kernel.HoldEngineMove(true);
    const bool clockRan = m_clock != nullptr && m_clock->IsRunning();
    if (clockRan) m_clock->Stop();
    const std::optional<CCoachRemarkAnswer> answer = m_prompt.AskCoachRemark(node, startPly + place.ply);
    // Restarted before any take-back, because TakeBack looks whether the clock runs to decide if
    // it runs afterwards.
    if (clockRan) m_clock->Start();
    // The place is checked again, since the game may have changed while the box was open.
    const bool takeBack = answer && answer->takeBack && IsOnCurrentPath(place);
    if (takeBack) TakeBack(place);
    // Released after the take-back: a held answer then fails the kernel's position check and is
    // dropped. Without a take-back it is played now.
    m_kernel.HoldEngineMove(false);
    if (answer && !answer->coachWatching) m_kernel.SetCoachEnabled(false);
    if (takeBack && !engineMove.IsNull()) m_frame.PostMessage(kMarkMoveRedMessage, CAIKernel::Pack(engineMove));
}

void CAIGameController::TakeBack(const AlertPlace& place)
{
    // Noted first, because OnGameChanged stops a running clock if the edits below are reported to
    // it.
    const bool clockRan = m_clock != nullptr && m_clock->IsRunning();
    // Ends just before the judged move: with the place at ply 5 and the game at 6, two steps lead
    // to ply 4.
    while (m_game->GetCurrentPly() > place.ply - 1)
        m_game->GoBack();
    // The blunder and what the engine answered to it leave the game: they
    // were taken back, not looked back on.
    m_game->DeleteRemainingMoves();
    // A take-back, unlike a look back: the clocks stand as they did before
    // the move taken back, and the user's runs again.
    if (m_clock != nullptr) {
        m_clock->Stop();
        m_clock->ResetFromGame(*m_game);
        if (clockRan) m_clock->Start();
    }
}

void CAIGameController::OnEngineMove(ChessMove move, int kind)
{
    // Nothing but a post is done here: the kernel makes this call with its receiver lock held when
    // a search delivers the answer.
    m_frame.PostMessage(kind == kHint ? kMarkMoveGreenMessage : kMarkMoveRedMessage, CAIKernel::Pack(move));
}

void CAIGameController::OnGameChanged(CGame& game)
{
    if (m_clock != nullptr) {
        if (m_clock->IsRunning()) m_clock->Stop();
        m_clock->ResetFromGame(game);
    }
    LetBothMoveIfAnyMay();
}

void CAIGameController::OnPathChanged(CGame& game)
{
    // With a standing clock, navigation counts like an edit: the clock shows the times of the
    // position reached, and both colours may move.
    if (m_clock == nullptr || !m_clock->IsRunning()) {
        OnGameChanged(game);
        return;
    }
    const int side = game.GetCurrentPosition().GetSideToMove();
    // The side the user may not move is taken for the engine's.
    const bool engineToMove = m_board != nullptr && !m_board->CanUserMove(side);
    if (engineToMove && game.IsAtLineEnd() && m_kernel.IsEngineOn() && !m_kernel.IsAnalysisOn() && !IsOver(game) &&
        m_kernel.GetState() == CAIKernel::kIdle)
        m_kernel.StartEngineMove();
}

void CAIGameController::LetBothMoveIfAnyMay()
{
    if (m_board == nullptr) return;
    // A board open for one colour is opened for both; one closed for both stays closed.
    const bool any = m_board->CanUserMove(0) || m_board->CanUserMove(1);
    m_board->SetUserMayMove(any, any);
    m_board->UpdateBoard();
}

std::wstring CAIGameController::GetUserName() const
{
    std::wstring name = GetDeviceOwnerName(m_registry);
    return name.empty() ? PlayerText() : name;
}

bool CAIGameController::FindUserSide(const CGame& game, int& side) const
{
    const CGameHeader& header = game.Header();
    // `side` is written only together with a true result. Below, White is compared first, so a
    // game with the user's name on both sides gives side 0.
    if (header.m_white.empty() && header.m_black.empty()) {
        side = game.GetCurrentPosition().GetSideToMove();
        return true;
    }
    const std::wstring user = GetUserName();
    if (header.m_white == user) {
        side = 0;
        return true;
    }
    if (header.m_black == user) {
        side = 1;
        return true;
    }
    return false;
}

void CAIGameController::FillPlayerNames(CGameHeader& header, int userSide) const
{
    const std::wstring user = GetUserName();
    const std::wstring engine = m_kernel.GetEngineName();
    header.m_white = userSide == 0 ? user : engine;
    header.m_black = userSide == 0 ? engine : user;
    // Site and date are filled only where empty, so values already entered stay. A date with just
    // a year counts as entered.
    if (header.m_event.m_site.empty()) header.m_event.m_site = GetDeviceName(m_registry);
    if (header.m_date.m_year == 0 && header.m_date.m_month == 0 && header.m_date.m_day == 0) GetToday(header.m_date);
}

bool CAIGameController::IsEngineName(const std::wstring& name) const
{
    // The engine in use is compared first, which spares reading the installed list. The list lets
    // a game against another installed engine be renamed too.
    if (name == m_kernel.GetEngineName()) return true;
    std::vector<std::wstring> installed;
    GetInstalledEngineNames(installed, m_registry);
    return std::find(installed.begin(), installed.end(), name) != installed.end();
}

bool CAIGameController::MayNamePlayers(const CGameHeader& header) const
{
    // Tested before the keep flag, so a nameless game may be named even when its header is
    // otherwise kept.
    if (header.m_white.empty() && header.m_black.empty()) return true;
    if (m_keepsHeader) return false;
    const std::wstring user = GetUserName();
    if (header.m_white != user && header.m_black != user) return false;
    const std::wstring& opponent = header.m_white == user ? header.m_black : header.m_white;
    // The user against nobody or against an engine may be renamed; the user against any other name
    // may not.
    return opponent.empty() || IsEngineName(opponent);
}

void CAIGameController::UpdateHeaderFor(CGame& game, bool found, int side, bool copyTimeControl)
{
    // The changes are gathered in a copy and reach the game in one SetHeader call, or in none when
    // nothing was added.
    CGameHeader header = game.GetHeader();
    const bool naming = found && MayNamePlayers(header);
    if (naming) {
        FillPlayerNames(header, side);
        // Named, the attached game is the user's against the engine from now on.
        if (&game == m_game) m_keepsHeader = false;
    }
    const CAIMode& level = m_kernel.GetLevel();
    // The level's time control goes in only where the game has none. Naming the players is reason
    // enough; otherwise the caller must ask for it and the header must not be a kept one.
    const bool addControl = (naming || (copyTimeControl && !m_keepsHeader)) && level.m_type == CAIMode::kTimeControl &&
        header.m_timeControl.IsEmpty() && !level.m_timeControl.IsEmpty();
    if (addControl) header.m_timeControl = level.m_timeControl;
    if (!naming && !addControl) return;
    game.SetHeader(header);
    // The clock reads its times from the game, so it is reset after the header is in place.
    if (addControl && m_clock != nullptr) m_clock->ResetFromGame(game);
}

void CAIGameController::UpdateGameHeader(CGame& game)
{
    int side = 0;
    // A game whose names do not include the user's is left untouched, its time control too.
    if (FindUserSide(game, side)) UpdateHeaderFor(game, true, side, false);
}

void CAIGameController::UpdateGameHeaderForSide(CGame& game, int side) { UpdateHeaderFor(game, true, side, true); }

} // namespace talvorn
