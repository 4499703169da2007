#pragma once
// Games of the training databases the program ships, built and checked with
// the program's own chess core, and the PGN files that hold them.

#include "core/chess/Game.h"
#include "tools/trainingdb/TrainingContent.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

// A content error: a position that is not legal, a move that does not read,
// a problem with a wrong or second solution.
class TrainingContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The problem with a training question on every move of the side to move:
// the main line's move, and on the final mate every other mating move, are
// the right answers; the tempting move is a wrong one. Throws when the
// position is not legal or the solution is not the only one.
CGame BuildTacticsGame(const TacticsProblem& problem);
// The start position under White "group" and Black "name".
CGame BuildEndgameGame(const EndgamePosition& position);
// One game per line of the ECO tables ("eco<TAB>name<TAB>pgn" lines after a
// title line) whose name is an opening or "opening: variation" without
// further sub-variations: White holds the opening's name, Black the ECO code
// and the variation, so a games tree groups them by opening. Throws on a
// line whose moves do not read. The games come sorted by the opening's name,
// in table order within one opening.
std::vector<CGame> BuildOpeningGames(const std::vector<std::string_view>& tables);

// The games as a PGN file (UTF-8 with its mark); throws on a write error.
void WritePgnFile(const std::string& path, const std::vector<CGame>& games);

} // namespace talvorn
