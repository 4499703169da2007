#pragma once
// The question asked when a move is entered where the game continues: the
// user interface answers it with its "New Move" dialog.

#include "core/chess/MoveEntryAction.h"

#include <optional>

namespace talvorn {

class CGame;

struct MoveActionChoice {
    MoveEntryAction action = MoveEntryAction::Cancelled;
    int variation = 0;     // the variation the action applies to
    bool remember = false; // use the same action for later moves
};

class IMoveActionPrompt {
public:
    virtual ~IMoveActionPrompt() = default;
    // Asks modally for the game's current line and position; nullopt when
    // the question was not confirmed.
    virtual std::optional<MoveActionChoice> Ask(const CGame& game) = 0;
};

} // namespace talvorn
