#pragma once
// Why a position cannot arise in a game, in words for the user: the same
// rules as CPosition::IsValidSetup, the first one broken named.

#include <string>

namespace talvorn {

class CPosition;

// Empty when the position is a legal set-up.
std::wstring DescribeSetupProblem(const CPosition& position);

} // namespace talvorn
