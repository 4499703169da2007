/*
 * Keeps an image button's rectangle and picks its frame, with the checked frame taking precedence
 * over the state bits.
 */
#include "widgets/ImageButtonState.h"

namespace talvorn {

bool CImageButtonState::SetImageRect(const CRect& rect)
{
    if (rect == m_rect) return false;
    m_rect = rect;
    return true;
}

ImageButtonFrame CImageButtonState::Frame(unsigned buttonState) const
{
    if (m_drawChecked && m_checked) return ImageButtonFrame::Checked;
    // Any of the four bits is enough: 0x4, pushed without focus, also gives Focus.
    return (buttonState & BST_STATEMASK) != 0 ? ImageButtonFrame::Focus : ImageButtonFrame::None;
}

} // namespace talvorn
