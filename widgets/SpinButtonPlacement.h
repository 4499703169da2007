#pragma once
// Where a numeric edit puts its spin button: against the edit's right edge,
// overlapping its border, as high as the edit and five quarters of its
// height wide.

#include "platform/Geometry.h"

namespace talvorn {

inline constexpr int kSpinButtonId = 127;

CRect SpinButtonRect(const CRect& edit, int border);

} // namespace talvorn
