/*
 * Decides from a snapshot of the control's state whether one command applies: commands that change
 * the text need a writable control, and unknown ids are disabled.
 */
#include "widgets/EditCommandState.h"

#include "platform/CommandTable.h"

namespace talvorn {

bool IsEditCommandEnabled(unsigned command, const CEditControlState& state)
{
    switch (command) {
    case ID_EDIT_COPY: return state.HasSelection();
    case ID_EDIT_CUT:
    case ID_EDIT_CLEAR: return !state.m_readOnly && state.HasSelection();
    case ID_EDIT_PASTE: return !state.m_readOnly && state.m_clipboardHasText;
    case ID_EDIT_SELECT_ALL: return state.m_textLength > 0;
    case ID_EDIT_UNDO: return state.m_canUndo && !state.m_readOnly;
    default: return false;
    }
}

} // namespace talvorn
