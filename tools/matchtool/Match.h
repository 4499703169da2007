#pragma once
// One game between two UCI engines run as child processes: the chess core
// judges the moves and the end of the game, the match keeps the clocks.

#include "core/chess/ChessMove.h"
#include "tools/matchtool/OpeningLines.h"

#include <string>
#include <utility>
#include <vector>

namespace talvorn {

struct MatchEngine {
    std::vector<std::string> command;
    std::vector<std::pair<std::string, std::string>> options;
    std::string name; // from "id name", else the command
};

struct TimeControl {
    int baseMs = 10000;
    int incrementMs = 100;
};

struct PlayedGame {
    std::string white;
    std::string black;
    std::vector<ChessMove> moves;
    std::string result;      // "1-0", "0-1", "1/2-1/2"
    std::string termination; // why it ended
    std::string opening;
    std::string timeControl; // as the TimeControl tag writes it
};

PlayedGame PlayMatchGame(const MatchEngine& white, const MatchEngine& black, const OpeningLine& opening,
                         const TimeControl& timeControl);

// The time control as the PGN TimeControl tag writes it, in seconds: "60+0",
// "0.5+0.05".
std::string TimeControlTag(const TimeControl& timeControl);

// The game as PGN text.
std::string MatchGameToPgn(const PlayedGame& game, int round);

// "Score of A vs B: W - L - D [ratio] N" from A's results.
std::string ScoreLine(const std::string& a, const std::string& b, int wins, int losses, int draws);

} // namespace talvorn
