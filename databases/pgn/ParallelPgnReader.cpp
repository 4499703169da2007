#include "databases/pgn/ParallelPgnReader.h"

#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"

namespace talvorn {

int ParsePgnPiece(const std::string& bytes, unsigned codePage,
                  const std::function<void(CGame& game, bool damaged)>& sink)
{
    int rejected = 0;
    const auto read = [&](PgnStreamGame&& streamed) {
        if (streamed.rejected) {
            ++rejected;
            return;
        }
        PgnGameParts parts;
        BuildPgnGame(streamed.tree, parts);
        CGame game(parts.start);
        game.SetHeader(parts.header);
        game.GetMainLine() = std::move(parts.mainLine);
        game.GetRootNode() = parts.root;
        game.GoToNode(game.GetMainLine(), 0);
        sink(game, streamed.cutShort || parts.unresolvedMoves != 0);
    };
    ReadPgnFileGameTrees(bytes, read, codePage);
    return rejected;
}

} // namespace talvorn
