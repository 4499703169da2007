#pragma once
// A check of the text item layout's invariants, for tests and the fuzz
// target: every fragment is referenced by exactly its line at its position,
// line rectangles are the unions of their fragments, lines are ordered by
// top without overlapping, and no line at the end is empty.

#include "views/TextItemModel.h"

#include <string>

namespace talvorn {

// Empty when the layout holds; else what is wrong.
std::string CheckTextItemLayout(const CTextItemModel& model);

} // namespace talvorn
