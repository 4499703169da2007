#pragma once
// Keeps the ECO text of a game's header equal to the code of the deepest
// main-line position that the classification table holds, following the
// game's changes and its move entry.

#include "core/chess/Game.h"
#include "databases/eco/EcoClassifier.h"

namespace talvorn {

// Classifies a line of moves played from the standard start position: every
// position is looked up until one holds fewer men than any stored board; the
// deepest position found decides.
class CEcoLineClassifier {
public:
    explicit CEcoLineClassifier(const CECOClassifier& classifier);
    // Plays the move (legal in the current position). False once no later
    // position can be found any more.
    bool Play(const ChessMove& move);
    const CPosition& GetPosition() const { return m_position; }
    // For resolving the next move's text in the current position.
    CPosition& GetPosition() { return m_position; }
    // The code of the deepest position found; 0 for none.
    int GetCode() const { return m_code; }

private:
    const CECOClassifier& m_classifier;
    CPosition m_position;
    int m_code = 0;
    bool m_open = true;
};

// The code of the game's main line, 0 for none (a set-up game has none).
int ClassifyMainLine(const CECOClassifier& classifier, const CGame& game);

class CECOTracker : private CGameChangeListener, private CGameTreeListener {
public:
    explicit CECOTracker(const CECOClassifier& classifier) : m_classifier(classifier) { }
    ~CECOTracker();
    CECOTracker(const CECOTracker&) = delete;
    CECOTracker& operator=(const CECOTracker&) = delete;

    // Follows the game (none: stops following); a game without ECO text is
    // classified at once.
    void SetGame(CGame* game);
    // With a usable table: the game's ECO text becomes the code of its main
    // line, empty when nothing is found. No listener is told.
    void Classify();

    void OnGameChanged(CGame& game) override;
    // On the main line only, and not for a set-up game or a change flagged as
    // leaving the tree unchanged: at the end of the line the new position
    // alone is looked up (found: its code); elsewhere the whole line again.
    void OnTreeChanged(CGame& game, CMoveNode& currentMove, int kind, int variation, bool unchanged) override;

private:
    const CECOClassifier& m_classifier;
    CGame* m_game = nullptr;
};

} // namespace talvorn
