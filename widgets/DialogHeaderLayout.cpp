#include "widgets/DialogHeaderLayout.h"

namespace talvorn {

CRect HelpIconRect(const CRect& client, int iconWidth, int iconHeight)
{
    // Integer halving truncates towards zero, as the layout was designed.
    const int middle = (client.top + client.bottom) / 2;
    CRect rect;
    rect.top = middle - iconHeight / 2;
    rect.bottom = iconHeight / 2 + middle;
    rect.right = client.right - rect.top;
    rect.left = rect.right - iconWidth;
    return rect;
}

} // namespace talvorn
