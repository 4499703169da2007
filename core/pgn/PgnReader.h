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
#include <string_view>
#include <vector>

namespace talvorn {

// What the reader builds of one game.
struct PgnGameParts {
    CGameHeader header;
    CPosition start;
    bool setUp = false;
    CMoveNode root;
    CMoveLine mainLine;
    // Moves left out because they matched no legal move.
    int unresolvedMoves = 0;
    // The FEN tag could not be read: no moves were read.
    bool badStart = false;
};

// Stores one tag pair in the header (or its map of extra tags).
void SetPgnTag(std::wstring_view name, std::wstring_view value, CGameHeader& header);
// Reads the tag section of the text into the header (the FEN tag is not applied).
void ParsePgnHeader(std::wstring_view text, CGameHeader& header);

// The legal move the parts name in the position; the last of several in
// generation order.
std::optional<ChessMove> ResolvePgnMove(const PgnMoveParts& parts, CPosition& position);
// A move text ("Nf3", "0-0", "e8=Q+") in the position.
std::optional<ChessMove> ParseSanMoveText(std::wstring_view text, CPosition& position);

// Builds the elements into the line, playing its moves on `position`;
// `lastMove` is the node that counts as played before the line's first move
// (none for a variation). Returns the number of moves left out.
int BuildPgnLine(const PgnGameTree& tree, const std::vector<PgnElement>& elements, CPosition& position, CMoveLine& line,
                 CMoveNode* lastMove);
// Builds a parsed game; `parts` must be newly constructed.
void BuildPgnGame(const PgnGameTree& tree, PgnGameParts& parts);
// Reads the first game of the text. False when the text holds no game, or
// its FEN tag cannot be read.
bool ParsePgnGameParts(std::wstring_view text, PgnGameParts& parts);

// Writes a game read by the reader back as PGN text.
void WritePgnGameParts(std::wstring& text, const PgnGameParts& parts);

} // namespace talvorn
