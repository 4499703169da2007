// The frame's one current game: making a game current (normal or tactics
// mode) and its followers, detached and attached in the table's attach order
// around a copy.

#include "app/shell/ChessFrame.h"

#include "widgets/ui/MessageBox.h"
#include "core/binary/GameTraining.h"
#include "core/util/StringTable.h"
#include "engineplay/AIKernel.h"
#include "views/ui/BoardWnd.h"
#include "views/ui/EngineWnd.h"
#include "views/ui/NotationWindow.h"
#include "views/ui/WinClock.h"

#include <wx/msgdlg.h>

#include <optional>

namespace talvorn {

// Has the followers let go of the game before it is overwritten, so that none still follows it
// while its moves are being replaced. Pair it with AttachGameViews once the new content is in
// place.
void CChessFrame::DetachGameViews()
{
    for (IDocumentFollower* follower : m_followers)
        follower->FollowGame(nullptr);
}

void CChessFrame::AttachGameViews()
{
    for (IDocumentFollower* follower : m_followers)
        follower->FollowGame(m_gameNotifier.get());
}

// Follows the notifier for the listeners that are not panes; null detaches them. The old
// subscriptions are dropped before new ones are added, so a repeated call does not leave two sets
// in the list.
void CChessFrame::FollowGameWithListeners(CGameNotifier* notifier)
{
    m_ecoTracker.SetGame(notifier != nullptr ? &m_game : nullptr);
    m_gameSubscriptions.clear();
    if (notifier == nullptr) return;
    m_gameSubscriptions.push_back(notifier->Subscribe(m_announcer));
    m_gameSubscriptions.push_back(notifier->Subscribe(m_sounds));
    m_gameSubscriptions.push_back(notifier->Subscribe(m_backupFollower));
}

void CChessFrame::AttachGame(const CGame& game)
{
    // Setting the frame's own game again has nothing to copy. The followers stay attached and
    // m_gameKeepsHeader keeps its value.
    if (&game == &m_game) return;
    DetachGameViews();
    // Taken over from the one-time request that SetGameAsItCame makes; in an ordinary SetGame it
    // is false.
    m_gameKeepsHeader = m_nextGameKeepsHeader;
    m_game = game;
    m_gameCommands.SetReadOnly(false);
    m_gameCommands.SetNavigation(true);
    m_gameCommands.SetGame(&m_game);
    AttachGameViews();
}

const CGame& CChessFrame::GetGameForWriting()
{
    // While a problem runs the frame's game shows it only up to the question.
    return m_game;
}

bool CChessFrame::ConfirmReplaceGame()
{
    // A problem's moves are answers, not work of the user's to keep.
    if (IsTacticsMode()) return true;
    // A second request can arrive from the loop of the open question or of its save. It is
    // refused, so that questions do not stack up and the game is not replaced underneath the first
    // one.
    if (m_askingToReplace) return false;
    const auto ask = [this] {
        const auto question =
            MakeMessageDialog(this, wxString(FrameString(kStringSaveChangesQuestion)), wxString(ProgramTitle()),
                              wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION);
        question->SetYesNoCancelLabels(wxString(FrameString(kStringSaveButton)),
                                       wxString(FrameString(kStringDiscardButton)),
                                       wxString(FrameString(kStringCancelButton)));
        // Closing the box without choosing a button falls to the default case and counts as
        // Cancel, which keeps the game.
        switch (question->ShowModal()) {
        case wxID_YES: return ReplaceAnswer::Save;
        case wxID_NO: return ReplaceAnswer::Discard;
        default: return ReplaceAnswer::Cancel;
        }
    };
    // The question and the save it may lead to run loops of their own.
    struct Asking {
        // The destructor clears the flag on every way out, an exception included. Were it left
        // set, later requests outside tactics mode would be refused without a question.
        bool& flag;
        ~Asking() { flag = false; }
    } asking{m_askingToReplace};
    m_askingToReplace = true;
    return m_changes.MayReplace(m_game, ask, [this] { return m_database->SaveChanges(); });
}

void CChessFrame::MarkGameUnchanged() { m_changes.MarkUnchanged(GetGameForWriting()); }

// Returns false just when the user keeps the present game, and write has then not run. A command
// that does not replace the game writes into it without asking.
bool CChessFrame::WriteLessonCommand(bool replaces, const std::function<void()>& write)
{
    if (replaces) {
        if (!ConfirmReplaceGame()) return false;
        // The lesson's game is not the database game Save would write over.
        m_database->ForgetGameNumber();
        ShowBoardSide(GameSetCause::LessonGame);
    }
    WriteAsProgram(write);
    return true;
}

// Keeps the program's own edits from counting as the user's work. If the game was unchanged before
// write, it is marked unchanged again after it; if the user had already added a move, the changed
// state stays, so that move is still asked about.
void CChessFrame::WriteAsProgram(const std::function<void()>& write)
{
    const bool hadChanges = IsGameChanged();
    write();
    if (!hadChanges) MarkGameUnchanged();
}

// The side of the user, where the controller finds one, goes before the default for a new game.
// When the same game is set again and no user side is found, userSide stays empty, and
// BoardSideAfterGameSet decides from the cause, the present orientation and the side to move.
void CChessFrame::ShowBoardSide(GameSetCause cause, bool newGame)
{
    CBoardWnd* board = PaneAs<CBoardWnd>(Pane::Board);
    if (board == nullptr) return;
    std::optional<int> userSide;
    if (int side = 0; cause == GameSetCause::Game && m_controller->FindUserSide(m_game, side))
        userSide = side;
    else if (cause == GameSetCause::Game && newGame)
        userSide = 0; // a new game of others shows White at the bottom

    board->SetOrientation(
        BoardSideAfterGameSet(cause, board->GetOrientation(), m_game.GetCurrentPosition().GetSideToMove(), userSide));
}

bool CChessFrame::SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout)
{
    return SetGame(game, resetAnalysis, leaveMediaLayout, GameSetCause::Game);
}

// The header request lasts for this one call. It is withdrawn even when the user declines the
// replacement, so it does not carry over to the next game set.
bool CChessFrame::SetGameAsItCame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout)
{
    m_nextGameKeepsHeader = true;
    const bool set = SetGame(game, resetAnalysis, leaveMediaLayout);
    m_nextGameKeepsHeader = false;
    return set;
}

bool CChessFrame::SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout, GameSetCause cause)
{
    // Compared by address, not by content: an equal copy still counts as a replacement and is
    // asked about, while passing m_game itself is not.
    const bool replacing = &game != &m_game;
    if (replacing && !ConfirmReplaceGame()) return false;
    CAIKernel& kernel = m_controller->GetKernel();
    // Engine and clock are halted after the last point where the user can refuse and before the
    // game changes, so a refusal leaves both running.
    kernel.StopEngine();
    if (kernel.GetEngine().IsLoaded()) kernel.GetEngine().NewGame();
    CWinClock* clock = PaneAs<CWinClock>(Pane::Clock);
    if (clock != nullptr) clock->Stop();
    if (&game != &m_game) m_database->ForgetGameNumber();

    CBoardWnd* board = PaneAs<CBoardWnd>(Pane::Board);
    CNotationWindow* notation = PaneAs<CNotationWindow>(Pane::Notation);
    if (HasTrainingQuestions(game, true)) {
        // Tactics mode: the session plays on the frame's game, which shows
        // the problem up to its first question.
        const CGame problem(game);
        // This branch does not go through AttachGame, so it does the detaching, the header flag
        // and the attaching itself. The problem was copied first because game may be m_game, which
        // the session is about to write to.
        DetachGameViews();
        m_gameKeepsHeader = m_nextGameKeepsHeader;
        m_training.StartSession(problem, m_game);
        m_gameCommands.SetGame(&m_game);
        AttachGameViews();
        if (board != nullptr) board->SetMoveSink(&m_training);
        ShowBoardSide(GameSetCause::Tactics);
        if (notation != nullptr) notation->Notation().AddAnswerListener(&m_trainingAnswers);
        m_announcer.SetEnabled(false);
        m_frameCommands->OnTacticsModeStarted();
    } else {
        // The session ends before AttachGame overwrites the game it was playing on.
        m_training.EndSession();
        AttachGame(game);
        m_announcer.SetEnabled(true);
        // Moves made on the board go to the controller again; tactics mode had sent them to the
        // training session.
        if (board != nullptr) board->SetMoveSink(m_controller.get());
        ShowBoardSide(cause, replacing);
        if (notation != nullptr) notation->Notation().RemoveAnswerListener(&m_trainingAnswers);
    }
    if (board != nullptr) {
        board->SetMayMove(true, true);
        board->UpdateBoard();
    }
    m_gameCommands.SetReadOnly(false);
    m_gameCommands.SetNavigation(true);
    if (notation != nullptr) notation->Notation().SetAnnotationItemsNavigate(true);
    if (!kernel.IsEngineOn()) m_controller->SetEngineOn(true);
    // The lines of the game before belong to no position of this one.
    if (CEngineWnd* engine = PaneAs<CEngineWnd>(Pane::Engine)) engine->Pane().ClearOutput();
    if (resetAnalysis) m_controller->SetAnalysis(false);
    if (leaveMediaLayout && LayoutLeavingMedia(m_layout) != m_layout) SetLayout(LayoutLeavingMedia(m_layout));
    // Comes after the steps above so that the game just set starts out as unchanged. A caller
    // restoring unsaved work has to mark the change after this method returns, as LoadDocuments
    // does.
    MarkGameUnchanged();
    return true;
}

} // namespace talvorn
