/*
 * Joins the PGN reader and writer to the game document: reading fills a PgnGameParts that is then
 * turned into a CGame, and writing hands the game's header, start position and moves to the
 * writers that take them singly.
 */
#include "core/pgn/PgnGame.h"

#include "core/chess/Game.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "core/pgn/PgnWriter.h"

#include <utility>

namespace talvorn {

namespace {

void AssignParts(PgnGameParts& parts, CGame& game)
{
    // Built apart and then assigned, so that the game's listeners hear of
    // the new game once, with everything in place.
    CGame built(parts.start);
    built.SetHeader(parts.header);
    built.GetMainLine() = std::move(parts.mainLine);
    built.GetRootNode() = parts.root;
    game.Assign(built);
}

} // namespace

bool ParsePgnGame(std::wstring_view text, CGame* game)
{
    if (!game) return ParsePgnGameTree(text, nullptr);
    PgnGameParts parts;
    // Parsing fills only the local parts, so a failure returns before the game is touched.
    if (!ParsePgnGameParts(text, parts)) return false;
    AssignParts(parts, *game);
    return true;
}

std::optional<PgnUnreadMove> ReadPgnGameUpToDamage(std::wstring_view text, CGame& game)
{
    PgnGameParts parts;
    std::optional<PgnUnreadMove> unread = ReadPgnGameUpToDamage(text, parts);
    // Unlike ParsePgnGame, this assigns even when no move could be read, so the game's old content
    // is replaced whatever the outcome.
    AssignParts(parts, game);
    return unread;
}

void WritePgnTags(std::wstring& text, const CGame& game)
{
    WritePgnTags(text, game.Header(), game.GetStartPosition(), game.IsSetUp(), game.CollectMedals());
}

void WritePgnMoveText(std::wstring& text, const CGame& game)
{
    WritePgnMoveText(text, game.GetRootNode(), game.GetMainLine(), game.GetStartPosition(), game.Header().GetResult());
}

std::wstring WritePgnGame(const CGame& game)
{
    std::wstring text;
    WritePgnTags(text, game);
    WritePgnMoveText(text, game);
    return text;
}

} // namespace talvorn
