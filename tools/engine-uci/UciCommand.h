#pragma once
// The command reader of engine-uci: one line of the UCI protocol read into a
// command record, and a position command checked by the chess core.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

enum class UciCommandKind {
    kNone, // empty line
    kUnknown,
    kUci,
    kIsReady,
    kSetOption,
    kUciNewGame,
    kPosition,
    kGo,
    kStop,
    kPonderHit,
    kQuit,
    kBench,
};

// The limits of a go command as given, signed: a limit that was not given is
// empty, and one given as zero or less asks for a move at once.
struct UciGoLimits {
    std::optional<int64_t> whiteTime;
    std::optional<int64_t> blackTime;
    std::optional<int64_t> whiteIncrement;
    std::optional<int64_t> blackIncrement;
    std::optional<int64_t> movesToGo;
    std::optional<int64_t> depth;
    std::optional<int64_t> nodes;
    std::optional<int64_t> moveTime;
    std::optional<int64_t> mate; // moves to find a mate in
    bool infinite = false;
    bool ponder = false;
    std::vector<std::string> searchMoves;
};

struct UciCommand {
    UciCommandKind kind = UciCommandKind::kNone;
    std::string name;  // setoption name
    std::string value; // setoption value
    bool startPosition = false;
    std::string fen;
    std::vector<std::string> moves;
    UciGoLimits go;
    int benchDepth = 0;
};

// Reads one line; unknown words are skipped as the protocol asks.
UciCommand ParseUciCommand(std::string_view line);

// The start position and the moves of a position command, each move legal in
// turn. False with `error` set when the FEN or a move is refused.
bool BuildUciPosition(const UciCommand& command, CPosition& start, std::vector<ChessMove>& moves, std::string& error);

} // namespace talvorn
