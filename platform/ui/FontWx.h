#pragma once
// Font records turned into wx fonts and back. The pixel height's sign says
// character height (negative) or cell height (positive); wx sizes fonts by
// pixel height either way.

#include "platform/FontRecord.h"

#include <wx/font.h>

namespace talvorn {

wxFont FontFromRecord(const CFontRecord& record);
CFontRecord RecordFromFont(const wxFont& font);

} // namespace talvorn
