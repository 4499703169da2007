// Feeds arbitrary bytes (one character each, and as a file's bytes) to the
// PGN reader: the single game reader with its game builder and the readers of
// game files must end without faults, and what the writer makes of a game
// must read back; a damaged game reads up to its damage.
#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text(data, data + size);
    PgnGameParts parts;
    if (ParsePgnGameParts(text, parts)) {
        std::wstring written;
        WritePgnGameParts(written, parts);
        PgnGameParts again;
        if (!ParsePgnGameParts(written, again)) std::abort();
        // The game document reads the same game and writes the same text.
        CGame game;
        if (!ParsePgnGame(text, &game)) std::abort();
        std::wstring fromGame;
        WritePgnTags(fromGame, game);
        WritePgnMoveText(fromGame, game);
        if (fromGame != written) std::abort();
    }
    // A game read up to its damage, as a database shows a damaged game.
    PgnGameParts upToDamage;
    ReadPgnGameUpToDamage(text, upToDamage);
    int games = 0;
    ReadPgnGameTrees(text, [&](PgnStreamGame&&) { ++games; });
    // The same bytes as a file: lexed as bytes, texts decoded.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadPgnFileGameTrees(bytes, [&](PgnStreamGame&&) { ++games; });
    return 0;
}
