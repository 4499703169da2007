#pragma once
// The two lines of the frame's game header: players and result, then event,
// round and date.

#include <string>

namespace talvorn {

class CGameHeader;

std::wstring BuildGameHeaderText(const CGameHeader& header);

} // namespace talvorn
