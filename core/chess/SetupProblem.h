#pragma once
// The one check every position passes before a game starts from it (a paste,
// a "fen:" link, Setup Position, a PGN game's FEN tag): why it cannot arise,
// in words for the user, by the same rules as CPosition::IsValidSetup, the
// first one broken named.

#include <string>
#include <string_view>

namespace talvorn {

class CPosition;

// The refusal's first words (string 355 of the program's resources).
inline constexpr wchar_t kIllegalPositionText[] = L"The position is illegal";
// The problem of a text that is no FEN at all.
inline constexpr wchar_t kUnreadableFenProblem[] = L"the FEN text cannot be read";

// Empty when the position is a legal set-up.
std::wstring DescribeSetupProblem(const CPosition& position);

// Drops the castling rights and the en-passant file the placement cannot
// have, then answers DescribeSetupProblem.
std::wstring CheckSetupPosition(CPosition& position);

// A FEN text through the same check. The position is replaced only when the
// answer is empty.
std::wstring ReadSetupPosition(std::wstring_view fen, CPosition& position);

// "The position is illegal: White has no king." with `lead` for the first
// words (the resources' text; the built-in one when it is empty).
std::wstring IllegalPositionMessage(const std::wstring& problem, const std::wstring& lead = {});

} // namespace talvorn
