#pragma once
// The hand-written content of the training databases the program ships: the
// tactics problems and the endgame positions.

#include <span>

namespace talvorn {

struct TacticsProblem {
    const wchar_t* title;
    const wchar_t* fen;
    int mateIn;
    // The main line in SAN, moves separated by blanks, without move numbers.
    const wchar_t* solution;
    // The second hint of the first question.
    const wchar_t* hint;
    // The tutor's reply to the right first move.
    const wchar_t* praise;
    // A tempting first move that fails, with the tutor's reply; null for none.
    const wchar_t* tempting = nullptr;
    const wchar_t* refutation = nullptr;
};

struct EndgamePosition {
    const wchar_t* group;
    const wchar_t* name;
    const wchar_t* fen; // White to move: the user plays White
    // What White achieves with best play (checked with a strong engine).
    bool drawn;
};

std::span<const TacticsProblem> TacticsProblems();
std::span<const EndgamePosition> EndgamePositions();

} // namespace talvorn
