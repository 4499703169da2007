#pragma once
// Time controls as PGN text: periods "moves/seconds+increment" joined by ":".

#include "core/chess/TimeControl.h"

#include <string>
#include <string_view>

namespace talvorn {

// "-" for a time control without periods.
std::wstring FormatTimeControlText(const CTimeControl& timeControl);
// Replaces the periods by those of the text; "*...", "?" and "-" give none.
void ParseTimeControlText(CTimeControl& timeControl, std::wstring_view text);

} // namespace talvorn
