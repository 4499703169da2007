/*
 * Translates a button and the selected row into an action number with a variation index, and the
 * last action number back into the control to focus.
 */
#include "dialogs/MoveActionForm.h"

#include "core/chess/MoveEntryAction.h"

namespace talvorn {

bool ApplyMoveActionButton(int button, int row, int& action, int& variation)
{
    const auto number = [](MoveEntryAction a) { return MoveEntryActionNumber(a); };
    switch (button) {
    case kOverwriteButton:
    case kInsertButton: {
        const bool overwrite = button == kOverwriteButton;
        // Any row of 0 or below means the line itself. Row 3 with Overwrite gives ReplaceVariation
        // and variation 2, since row 0 shifts the variations down by one.
        if (row <= 0) {
            action = number(overwrite ? MoveEntryAction::Overwrite : MoveEntryAction::ReplaceNext);
            variation = 0;
        } else {
            action = number(overwrite ? MoveEntryAction::ReplaceVariation : MoveEntryAction::FollowVariation);
            variation = row - 1;
        }
        return true;
    }
    case kNewLineButton: action = number(MoveEntryAction::NewVariation); return true;
    case kNewMainLineButton: action = number(MoveEntryAction::NewMainLine); return true;
    // Neither output has been written at this point.
    default: return false;
    }
}

int FocusForLastMoveAction(int lastAction)
{
    // Line and variation forms of an action lead to the same button; an unknown number puts the
    // focus on the list.
    switch (static_cast<MoveEntryAction>(lastAction)) {
    case MoveEntryAction::Overwrite:
    case MoveEntryAction::ReplaceVariation: return kOverwriteButton;
    case MoveEntryAction::ReplaceNext:
    case MoveEntryAction::FollowVariation: return kInsertButton;
    case MoveEntryAction::NewMainLine: return kNewMainLineButton;
    case MoveEntryAction::NewVariation: return kNewLineButton;
    default: return kMoveActionList;
    }
}

} // namespace talvorn
