#pragma once
// Which edit commands of the edit context menu (menu 232) are enabled, from
// the edit control's state alone.

#include <cstddef>

namespace talvorn {

struct CEditControlState {
    bool m_readOnly = false;
    long m_selectionStart = 0;
    long m_selectionEnd = 0;
    size_t m_textLength = 0;
    bool m_canUndo = false;
    bool m_clipboardHasText = false;

    bool HasSelection() const { return m_selectionStart < m_selectionEnd; }
};

inline constexpr unsigned kEditContextMenuId = 232;

// False for a command that is not one of the menu's edit commands.
bool IsEditCommandEnabled(unsigned command, const CEditControlState& state);

} // namespace talvorn
