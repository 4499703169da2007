/*
 * Turns the text of one piece into games, one at a time: the stream reader calls a lambda per
 * game, which either counts a rejection or builds a CGame and passes it to the sink.
 */
#include "databases/pgn/ParallelPgnReader.h"

#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnImportReport.h"
#include "core/pgn/PgnReader.h"

namespace talvorn {

int ParsePgnPiece(const std::string& bytes, unsigned codePage,
                  const std::function<void(CGame& game, bool damaged, int index)>& sink,
                  std::vector<PgnPieceNote>* notes, int* games)
{
    int rejected = 0;
    int index = 0;
    const auto read = [&](PgnStreamGame&& streamed) {
        // Rejected games use up an index too: if the second of three is rejected, the sink sees 0
        // and 2.
        const int at = index++;
        if (streamed.rejected) {
            ++rejected;
            if (notes) notes->push_back({at, {}, {}, DescribeRejectedGame()});
            return;
        }
        PgnGameParts parts;
        BuildStreamedGame(streamed, parts);
        // This has to run before the main line is moved out of parts; a game with a problem still
        // reaches the sink, flagged as damaged.
        const std::optional<std::wstring> problem = DescribeImportProblem(streamed, parts);
        if (notes && problem) notes->push_back({at, parts.header.m_white, parts.header.m_black, *problem});
        CGame game(parts.start);
        game.SetHeader(parts.header);
        game.GetMainLine() = std::move(parts.mainLine);
        game.GetRootNode() = parts.root;
        game.GoToNode(game.GetMainLine(), 0);
        sink(game, problem.has_value(), at);
    };
    const int count = ReadPgnFileGameTrees(bytes, read, codePage);
    if (games) *games = count;
    return rejected;
}

} // namespace talvorn
