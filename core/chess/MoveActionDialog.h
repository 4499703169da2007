#pragma once
// The question asked when a move is entered where the game continues: the
// user interface implements it with its "New Move" dialog.

#include "core/chess/MoveEntryAction.h"

namespace talvorn {

class CGame;

struct MoveActionChoice {
    MoveEntryAction action = MoveEntryCancelled;
    int variation = 0;     // the variation the action applies to
    bool remember = false; // use the same action for later moves
};

class CMoveActionDialog {
public:
    virtual ~CMoveActionDialog() = default;
    // Asks modally for the game's current line and position; false when the
    // question was not confirmed.
    virtual bool Ask(const CGame& game, MoveActionChoice& choice) = 0;
};

} // namespace talvorn
