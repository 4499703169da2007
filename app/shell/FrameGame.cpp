// The frame's one current game: making a game current (normal or tactics
// mode) and the views that follow it, detached and attached in the frame's
// order around a copy.

#include "app/shell/ChessFrame.h"

#include "core/binary/GameTraining.h"
#include "core/util/StringTable.h"
#include "engineplay/AIKernel.h"
#include "views/ui/BoardWnd.h"
#include "views/ui/EcoStatusBar.h"
#include "views/ui/EngineWnd.h"
#include "views/ui/GameHeaderStatic.h"
#include "views/ui/MediaWnd.h"
#include "views/ui/NotationWindow.h"
#include "views/ui/SmartInfoPanel.h"
#include "views/ui/WinClock.h"

#include <wx/msgdlg.h>

namespace talvorn {

void CChessFrame::DetachGameViews()
{
    m_controller->AttachGame(nullptr);
    if (CBoardWnd* board = GetBoard()) board->FollowGame(nullptr);
    if (CNotationWindow* notation = GetNotation()) notation->SetGame(nullptr);
    if (CMediaWnd* media = GetMediaWindow()) media->SetGame(nullptr);
    if (CWinClock* clock = GetClock()) clock->FollowGame(nullptr);
    if (CSmartInfoPanel* panel = GetInfoPanel()) panel->FollowGame(nullptr);
    if (CGameHeaderStatic* header = GetHeaderLine()) header->FollowGame(nullptr);
    m_ecoTracker.SetGame(nullptr);
    m_gameSubscriptions.clear();
    AttachBookGame(false);
    if (auto* status = dynamic_cast<CECOStatusBar*>(GetPane(Pane::StatusBar))) status->SetGame(nullptr);
}

void CChessFrame::AttachGameViews()
{
    // AttachOrder(): board, game controller, notation, media, clock,
    // information panel, header line, ECO tracker, game-end announcer, sound
    // manager, book, ECO status bar. Panes not built yet are left out.
    if (CBoardWnd* board = GetBoard()) board->FollowGame(m_gameNotifier.get());
    m_controller->AttachGame(&m_gameHolder);
    if (CNotationWindow* notation = GetNotation()) notation->SetGame(m_gameNotifier.get());
    if (CMediaWnd* media = GetMediaWindow()) media->SetGame(&m_game);
    if (CWinClock* clock = GetClock()) {
        clock->FollowGame(m_gameNotifier.get());
        // The clocks show the game's: without a time control they count up from zero.
        clock->SetFromGame(&m_game);
    }
    if (CSmartInfoPanel* panel = GetInfoPanel()) panel->FollowGame(m_gameNotifier.get());
    if (CGameHeaderStatic* header = GetHeaderLine()) header->FollowGame(m_gameNotifier.get());
    m_ecoTracker.SetGame(&m_game);
    m_gameSubscriptions.push_back(m_gameNotifier->Subscribe(m_announcer));
    m_gameSubscriptions.push_back(m_gameNotifier->Subscribe(m_sounds));
    AttachBookGame(true);
    if (auto* status = dynamic_cast<CECOStatusBar*>(GetPane(Pane::StatusBar))) status->SetGame(&m_game);
}

void CChessFrame::AttachGame(const CGame& game)
{
    if (&game == &m_game) return;
    DetachGameViews();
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
    const auto ask = [this] {
        wxMessageDialog question(this, wxString(FrameString(kStringSaveChangesQuestion)), wxString(ProgramTitle()),
                                 wxYES_NO | wxCANCEL | wxICON_QUESTION);
        question.SetYesNoCancelLabels(wxString(FrameString(kStringSaveButton)),
                                      wxString(FrameString(kStringDiscardButton)),
                                      wxString(FrameString(kStringCancelButton)));
        switch (question.ShowModal()) {
        case wxID_YES:
            return ReplaceAnswer::Save;
        case wxID_NO:
            return ReplaceAnswer::Discard;
        default:
            return ReplaceAnswer::Cancel;
        }
    };
    return m_changes.MayReplace(m_game, ask, [this] { return m_database->SaveChanges(); });
}

void CChessFrame::MarkGameUnchanged() { m_changes.MarkUnchanged(GetGameForWriting()); }

bool CChessFrame::WriteLessonCommand(bool replaces, const std::function<void()>& write)
{
    if (replaces) {
        if (!ConfirmReplaceGame()) return false;
        // The lesson's game is not the database game Save would write over.
        m_database->ForgetGameNumber();
    }
    const bool hadChanges = m_changes.IsChanged(m_game);
    write();
    if (!hadChanges) MarkGameUnchanged();
    return true;
}

bool CChessFrame::SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout)
{
    if (&game != &m_game && !ConfirmReplaceGame()) return false;
    CAIKernel& kernel = m_controller->GetKernel();
    kernel.StopEngine();
    if (kernel.GetEngine().IsLoaded()) kernel.GetEngine().NewGame();
    CWinClock* clock = GetClock();
    if (clock != nullptr) clock->Stop();
    if (&game != &m_game) m_database->ForgetGameNumber();

    CBoardWnd* board = GetBoard();
    CNotationWindow* notation = GetNotation();
    if (HasTrainingQuestions(game, true)) {
        // Tactics mode: the session plays on the frame's game, which shows
        // the problem up to its first question.
        const CGame problem(game);
        DetachGameViews();
        m_training.StartSession(problem, m_game);
        m_gameCommands.SetGame(&m_game);
        AttachGameViews();
        if (board != nullptr) {
            board->SetMoveSink(&m_training);
            board->SetOrientation(m_game.GetCurrentPosition().GetSideToMove());
        }
        if (notation != nullptr) notation->Notation().AddAnswerListener(&m_trainingAnswers);
        m_announcer.SetEnabled(false);
        m_frameCommands->OnTacticsModeStarted();
    } else {
        m_training.EndSession();
        AttachGame(game);
        m_announcer.SetEnabled(true);
        if (board != nullptr) {
            board->SetMoveSink(m_controller.get());
            // Each new game shows the side the user plays at the bottom.
            int userSide = 0;
            if (m_controller->FindUserSide(m_game, userSide)) board->SetOrientation(userSide);
        }
        if (notation != nullptr) notation->Notation().RemoveAnswerListener(&m_trainingAnswers);
    }
    if (board != nullptr) {
        board->SetMayMove(true, true);
        board->UpdateBoard();
    }
    m_gameCommands.SetReadOnly(false);
    m_gameCommands.SetNavigation(true);
    if (notation != nullptr) notation->Notation().SetAnnotationItemsNavigate(true);
    if (!kernel.IsEngineOn()) SetEngineOn(true);
    // The lines of the game before belong to no position of this one.
    if (CEngineWnd* engine = GetEngineWnd()) engine->Pane().ClearOutput();
    if (resetAnalysis) m_controller->SetAnalysis(false);
    if (leaveMediaLayout) {
        if (m_layout == 12) SetLayout(11);
        else if (m_layout == 3) SetLayout(6);
        else if (m_layout == 4) SetLayout(5);
    }
    MarkGameUnchanged();
    return true;
}

} // namespace talvorn
