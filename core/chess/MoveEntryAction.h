#pragma once

namespace talvorn {

// What becomes of the existing moves when a move is entered where the game
// continues. The same numbers are the change kinds the tree listeners receive.

enum MoveEntryAction : int {
    MoveEntryCancelled = -1,
    MoveEntryAsk = 64,
    MoveEntryOverwrite = 128,
    MoveEntryReplaceVariation = 256,
    MoveEntryNewVariation = 512,
    MoveEntryReplaceNext = 1024,
    MoveEntryNewMainLine = 2048,
    MoveEntryFollowVariation = 4096,
};

} // namespace talvorn
