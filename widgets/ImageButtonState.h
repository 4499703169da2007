#pragma once
// The state rules of an image button: the part of its picture it shows, and
// its checked state, which only the check message (BM_SETCHECK) and the
// toolbar check-button message (0x402, fed by command updates) change, and
// only while the owner lets the button draw a checked state.

#include "platform/Geometry.h"

namespace talvorn {

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;
// The low four button state bits: checked, indeterminate, pushed, focus.
inline constexpr unsigned BST_STATEMASK = 0xF;
inline constexpr unsigned BST_PUSHED = 0x4;
inline constexpr unsigned BST_FOCUS = 0x8;

enum class ImageButtonFrame { None, Checked, Focus };

class CImageButtonState {
public:
    bool m_drawChecked = false;

    // BM_SETCHECK: checked only for BST_CHECKED with the flag set.
    void SetCheck(int check) { m_checked = m_drawChecked && check == BST_CHECKED; }
    // 0x402: checked for any non-zero value with the flag set.
    void CheckButton(long value) { m_checked = m_drawChecked && value != 0; }
    bool IsChecked() const { return m_checked; }

    // False (nothing to resize or repaint) when the rectangle is the current one.
    bool SetImageRect(const CRect& rect);
    const CRect& ImageRect() const { return m_rect; }

    // The frame drawn over the picture for the button's state bits.
    ImageButtonFrame Frame(unsigned buttonState) const;

private:
    CRect m_rect;
    bool m_checked = false;
};

} // namespace talvorn
