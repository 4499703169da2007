/*
 * Replays a game's main line from the start position and remembers the last code found, then keeps
 * the game's ECO text in step through listener callbacks. Changes at the line's end cost one
 * lookup, others a full replay.
 */
#include "databases/eco/EcoTracker.h"

namespace talvorn {

CEcoLineClassifier::CEcoLineClassifier(const CECOClassifier& classifier) : m_classifier(classifier)
{
    m_position.SetStartPosition();
    int code = 0;
    if (m_classifier.Lookup(m_position, code)) m_code = code;
}

bool CEcoLineClassifier::Play(const ChessMove& move)
{
    if (!m_open) return false;
    CMoveUndo undo;
    m_position.MakeMove(move, undo);
    // Men never increase in chess, so once too few remain the line stays closed. Later calls don't
    // move the position.
    if (CountEcoPieces(m_position.m_board) < m_classifier.GetMinPieces()) {
        m_open = false;
        return false;
    }
    int code = 0;
    // A miss keeps the former code: hits after half-moves 2 and 6 give the code of 6.
    if (m_classifier.Lookup(m_position, code)) m_code = code;
    return true;
}

int ClassifyMainLine(const CECOClassifier& classifier, const CGame& game)
{
    const CMoveLine& line = game.GetMainLine();
    if (game.IsSetUp() || line.IsEmpty()) return 0;
    CEcoLineClassifier classify(classifier);
    for (int i = 0; i < line.GetSize() && classify.Play(line[i].GetMove()); ++i) { }
    return classify.GetCode();
}

CECOTracker::~CECOTracker() { SetGame(nullptr); }

void CECOTracker::SetGame(CGame* game)
{
    // The old game must still exist here, and also when the tracker is destroyed.
    if (m_game) {
        m_game->RemoveChangeListener(this);
        m_game->RemoveTreeListener(this);
    }
    m_game = game;
    if (!m_game) return;
    m_game->AddChangeListener(this);
    m_game->AddTreeListener(this);
    if (m_game->Header().m_eco.empty()) Classify();
}

void CECOTracker::Classify()
{
    if (!m_game || !m_classifier.IsUsable()) return;
    m_game->SetEcoText(FormatEcoCode(ClassifyMainLine(m_classifier, *m_game)));
}

void CECOTracker::OnGameChanged(CGame&) { Classify(); }

void CECOTracker::OnTreeChanged(CGame& game, CMoveNode&, int, int, bool unchanged)
{
    if (game.IsSetUp() || unchanged || game.GetPath().size() > 1) return;
    if (!m_classifier.IsUsable()) return;
    if (game.IsAtLineEnd()) {
        int code = 0;
        // A miss leaves the text from an earlier position standing.
        if (m_classifier.Lookup(game.GetCurrentPosition(), code)) game.SetEcoText(FormatEcoCode(code));
        return;
    }
    Classify();
}

} // namespace talvorn
