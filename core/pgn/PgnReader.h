#pragma once
// Reading a game from PGN text: tags into the header, the FEN tag into the
// start position, moves resolved against the legal moves of their position,
// variations, glyphs and comments with their commands.

#include "core/chess/ChessMove.h"
#include "core/chess/GameHeader.h"
#include "core/chess/MoveLine.h"
#include "core/chess/MoveNode.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnParseTree.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

// The first move of a game's text that could not be read.
struct PgnUnreadMove {
    // The move's number and side as the game counts them.
    int moveNumber = 1;
    bool blackMove = false;
    // The move as written (a move that matched no legal move is written
    // again from its parts); the FEN when the start position is unreadable.
    std::wstring text;
    // The text ends inside the game: `text` is what stands after the last
    // part that could be read.
    bool textEnds = false;
    // Why the FEN tag's position was refused: then no move was read and the
    // game is not to be loaded.
    std::wstring startProblem;
    // The move stands in a variation, named by its first move ("2.Bc4"):
    // the variation ends before it, the rest of the game is read on.
    std::wstring variation;
    // How many variations of the game were cut so (this one included).
    int variationsCut = 0;
};

// What the reader builds of one game.
struct PgnGameParts {
    CGameHeader header;
    CPosition start;
    bool setUp = false;
    CMoveNode root;
    CMoveLine mainLine;
    // 1 when the reading ended at a move that matched no legal move.
    int unresolvedMoves = 0;
    // The FEN tag could not be read, or its position cannot arise: no moves
    // were read.
    bool badStart = false;
    // Why the FEN tag was refused (see ReadSetupPosition).
    std::wstring startProblem;
    // The move of the main line that matched no legal move, where the
    // reading ended.
    std::optional<PgnUnreadMove> firstUnresolved;
    // The moves that matched no legal move in variations, in reading order:
    // each ended its own variation only.
    std::vector<PgnUnreadMove> cutVariations;
};

// Stores one tag pair in the header (or its map of extra tags).
void SetPgnTag(std::wstring_view name, std::wstring_view value, CGameHeader& header);
// Reads the tag section of the text into the header (the FEN tag is not applied).
void ParsePgnHeader(std::wstring_view text, CGameHeader& header);
// Where the text's movetext starts: its first token after the tag section
// and the blanks after it (the text's length when nothing follows).
size_t PgnMoveTextStart(std::wstring_view text);

// The legal move the parts name in the position; the last of several in
// generation order.
std::optional<ChessMove> ResolvePgnMove(const PgnMoveParts& parts, CPosition& position);
// A move text ("Nf3", "0-0", "e8=Q+") in the position.
std::optional<ChessMove> ParseSanMoveText(std::wstring_view text, CPosition& position);

// Builds a parsed game; `parts` must be newly constructed. A line is kept
// up to its first move that matches no legal move: leaving that move out and
// reading on would give moves the game never had. In a variation that ends
// the variation (and those inside it) only; in the main line the game.
void BuildPgnGame(const PgnGameTree& tree, PgnGameParts& parts);
// Reads the first game of the text. False when the text holds no game, or
// its FEN tag cannot be read.
bool ParsePgnGameParts(std::wstring_view text, PgnGameParts& parts);
// Reads the first game of the text as far as it can be read: its tags, and
// its moves up to the first one that cannot be read (a token the syntax
// does not allow there, a move of the main line that matches no legal move,
// the end of the text inside the game), with the variations open there
// closed. Returns that move, else the first move of a variation that
// matched no legal move (the variation ends there); nothing when the whole
// game was read.
std::optional<PgnUnreadMove> ReadPgnGameUpToDamage(std::wstring_view text, PgnGameParts& parts);
// The message on such a game, after `game` that names it ("Game 2 of
// a.pgn"): where it was cut, or why its start position was refused.
std::wstring DescribeUnreadMove(const std::wstring& game, const PgnUnreadMove& unread);
// A move's parts written as short algebraic notation ("Nbd7", "Bxc7", "e8=Q",
// "O-O").
std::wstring WritePgnMoveParts(const PgnMoveParts& parts);

// Writes a game read by the reader back as PGN text.
void WritePgnGameParts(std::wstring& text, const PgnGameParts& parts);

} // namespace talvorn
