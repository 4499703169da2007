#pragma once
// The PGN reader and writer over the game document: what the clipboard, the
// autosave file and the game databases call to turn a CGame into PGN text
// and back.

#include <optional>
#include <string>
#include <string_view>

namespace talvorn {

class CGame;
struct PgnUnreadMove;

// Reads the first game of the text into `game`, which is expected to be newly
// constructed (its content is replaced; its listeners stay and are told).
// True when the text reads as a game list; false leaves the game unchanged.
// With no game given it only tells whether the text reads as a game list.
bool ParsePgnGame(std::wstring_view text, CGame* game);
// Reads the first game of the text into `game` as far as it can be read:
// its tags and its moves up to the first that cannot be read, which is
// returned (nothing when the whole game was read).
std::optional<PgnUnreadMove> ReadPgnGameUpToDamage(std::wstring_view text, CGame& game);

// The tag section of the game and the empty line after it; the "Tags" tag
// holds the medals of all the game's moves.
void WritePgnTags(std::wstring& text, const CGame& game);
// The movetext of the game, its result and an empty line.
void WritePgnMoveText(std::wstring& text, const CGame& game);
// A whole game: its tags followed by its movetext.
std::wstring WritePgnGame(const CGame& game);

} // namespace talvorn
