#pragma once
// Positions that enter the program by every route (a paste, a "fen:" link,
// Setup Position, a PGN game's FEN tag, a database game): each route gives
// the same verdict and reason.

namespace talvorn::testing {

struct SetupPositionCase {
    const wchar_t* fen;
    // Empty for a position a game may start from.
    const wchar_t* problem;
    // The position as the game starts from it: the castling rights and the
    // en-passant file it cannot have dropped.
    const wchar_t* taken;
};

inline constexpr SetupPositionCase kSetupPositionCases[] = {
    {L"4k3/4r3/8/8/8/8/8/4K3 b - - 0 1", L"White is in check but it is not White's move", L""},
    {L"4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", L"", L"4k3/4r3/8/8/8/8/8/4K3 w - - 0 1"},
    {L"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", L"White has more than one king", L""},
    {L"4k3/8/8/8/8/8/8/K7 w - - 0 1", L"", L"4k3/8/8/8/8/8/8/K7 w - - 0 1"},
    {L"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", L"a pawn stands on the first or last rank", L""},
    {L"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", L"", L"4k3/8/8/8/8/8/P7/4K3 w - - 0 1"},
    {L"8/8/8/8/8/8/8/4K3 w - - 0 1", L"Black has no king", L""},
    // Rights without their king or rook, and an en-passant file without a
    // pawn beside the one that moved, are dropped.
    {L"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", L"", L"r3k2r/8/8/8/8/8/8/R3K3 w Qkq - 0 1"},
    {L"4k3/8/8/3pP3/8/8/8/4K3 w - c6 0 9", L"", L"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 9"},
    {L"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 9", L"", L"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 9"},
};

} // namespace talvorn::testing
