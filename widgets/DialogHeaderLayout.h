#pragma once
// Where the title strip of dialogs and pages puts its help icon: centred
// vertically, with a right margin equal to the space above the icon.

#include "platform/Geometry.h"

namespace talvorn {

// The strip's title text lies in this rectangle, designed at 96 dpi.
inline constexpr CRect kDialogHeaderTextRect{8, 7, 248, 27};

CRect HelpIconRect(const CRect& client, int iconWidth, int iconHeight);

} // namespace talvorn
