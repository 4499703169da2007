/*
 * An edit 20 high with right edge 100 and border 2 gives 98 to 123.
 */
#include "widgets/SpinButtonPlacement.h"

namespace talvorn {

CRect SpinButtonRect(const CRect& edit, int border)
{
    return {edit.right - border, edit.top, edit.right + edit.Height() * 5 / 4 - border, edit.bottom};
}

} // namespace talvorn
