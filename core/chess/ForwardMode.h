#pragma once

namespace talvorn {

// How stepping forward and back walks a game with variations. The numbers
// are the ones the program stores.
enum class ForwardMode : int {
    AskAtBranch = 0,   // forward asks which line to take at a branch
    FollowLine = 1,    // forward and back stay on the current line
    NotationOrder = 2, // the order of the notation, through the variations
};

} // namespace talvorn
