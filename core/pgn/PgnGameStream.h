#pragma once
// Parses a text that holds many games (a PGN file) in one pass, handing each
// game to a callback as soon as it is complete. Where the single-game reader
// stops at a syntax error, this one skips to the next "[" and reads on.

#include "core/pgn/PgnParseTree.h"
#include "core/pgn/PgnReader.h"

#include <functional>
#include <optional>
#include <string_view>

namespace talvorn {

struct PgnStreamGame {
    PgnGameTree tree;
    // The text of the game was complete as far as it went, but a token after
    // it could not continue it (the rest up to the next game was skipped).
    bool cutShort = false;
    // The game could not be read at all (a syntax error inside it); the tree
    // holds nothing.
    bool rejected = false;
    // A comment of the game was left open, or a tag value or comment was cut
    // at the longest length kept.
    bool damaged = false;
    // The game's text ends inside a comment: it was cut off (a download cut
    // short), and its result tag does not say how it ended.
    bool cutOff = false;
};

// Calls `sink` for every game in text order; returns the number of games.
int ReadPgnGameTrees(std::wstring_view text, const std::function<void(PgnStreamGame&&)>& sink);
// The same for the bytes of a PGN file, read as DecodePgnBytes would decode
// them, but without decoding more than the text values when the file is
// UTF-8 or in the system ANSI code page. A piece of a file (bytes without a
// byte-order mark) is read in fileCodePage when given: the code page decided
// for the whole file.
int ReadPgnFileGameTrees(std::string_view bytes, const std::function<void(PgnStreamGame&&)>& sink,
                         std::optional<unsigned> fileCodePage = std::nullopt);

// Builds the game read (BuildPgnGame); a game cut off gets the result "*",
// whatever its result tag says.
void BuildStreamedGame(const PgnStreamGame& streamed, PgnGameParts& parts);

// Reads the text as one game list the way the single-game reader does: stops
// at the first failure and keeps a game list completed before it. True when a
// game list was read; its first game goes to `tree` when given.
bool ParsePgnGameTree(std::wstring_view text, PgnGameTree* tree);

} // namespace talvorn
