#pragma once

namespace talvorn {

// What becomes of the existing moves when a move is entered where the game
// continues. The numbers are the ones stored and the change kinds the tree
// listeners receive.
enum class MoveEntryAction : int {
    Cancelled = -1,
    Ask = 64,
    Overwrite = 128,
    ReplaceVariation = 256,
    NewVariation = 512,
    ReplaceNext = 1024,
    NewMainLine = 2048,
    FollowVariation = 4096,
};

// The action's number, as listeners receive it and files store it.
constexpr int MoveEntryActionNumber(MoveEntryAction action) { return static_cast<int>(action); }

} // namespace talvorn
