#include "core/pgn/PgnGame.h"

#include "core/chess/Game.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "core/pgn/PgnWriter.h"

#include <utility>

namespace talvorn {

bool ParsePgnGame(std::wstring_view text, CGame* game)
{
    if (!game) return ParsePgnGameTree(text, nullptr);
    PgnGameParts parts;
    if (!ParsePgnGameParts(text, parts)) return false;
    // Built apart and then assigned, so that the game's listeners hear of
    // the new game once, with everything in place.
    CGame built(parts.start);
    built.SetHeader(parts.header);
    built.GetMainLine() = std::move(parts.mainLine);
    built.GetRootNode() = parts.root;
    game->Assign(built);
    return true;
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
