// matchtool against a scripted UCI engine: each way a game ends, colours,
// the PGN read back by our reader, the score line and the opening reader.
#include "tools/matchtool/Match.h"
#include "tools/matchtool/OpeningLines.h"

#include "core/chess/Position.h"
#include "core/pgn/PgnFileText.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "engineplay/EngineChess.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace talvorn;

namespace {

// The tests play real games between two processes of the scripted engine through PlayMatchGame and
// compare the result, the termination text and the number of moves. This helper builds an engine's
// command line from a mode and its arguments. Since a script is indexed by the ply of the game,
// both sides can be given the same full move list. For draws too long to write by hand, WalkToEnd
// searches for a suitable game with EndOf as its judge, and the engines then replay it. The last
// tests check the text functions without starting an engine.
MatchEngine Scripted(std::vector<std::string> args)
{
    MatchEngine engine;
    engine.command.push_back(SCRIPTED_ENGINE);
    for (std::string& a : args)
        engine.command.push_back(std::move(a));
    return engine;
}

// A failed expectation does not stop the test, so an empty result is handled here instead of
// calling front() on an empty vector.
OpeningLine Opening(const std::string& text)
{
    std::vector<OpeningLine> lines;
    std::string error;
    EXPECT_TRUE(ReadOpeningLines(text, lines, error)) << error;
    return lines.empty() ? OpeningLine{} : lines.front();
}

// How a game in `position` has ended, in the judge's order; empty while it goes on.
std::string EndOf(const CPosition& position)
{
    ChessMove legal[kMaxMoves];
    // Comes before the draw rules, so a mating move that also completes the fifty moves counts as
    // checkmate.
    if (CollectLegalMoves(position, legal) == 0) return position.IsInCheck() ? "checkmate" : "stalemate";
    if (position.IsThreefoldRepetition()) return "threefold repetition";
    // Fifty moves by each side are 100 plies.
    if (position.GetReversiblePlies() >= 100) return "fifty-move rule";
    if (position.IsInsufficientMaterial()) return "insufficient material";
    return {};
}

// A game from the start position, by a fixed-seed walk whose moves `pick`
// chooses, that ends by `wanted`; a walk that ends otherwise starts over.
template <class Pick>
std::vector<std::string> WalkToEnd(Pick pick, const std::string& wanted)
{
    // Seeded once, outside the loop: every run makes the same walks, but each attempt goes on with
    // fresh numbers instead of repeating the failed one.
    std::mt19937 random(20261215);
    for (int attempt = 0; attempt < 2000; ++attempt) {
        CPosition position;
        position.SetStartPosition();
        std::vector<std::string> moves;
        for (int ply = 0; ply < 600; ++ply) {
            // Judged before a move is added, so the list returned stops exactly at the move that
            // ended the game.
            const std::string end = EndOf(position);
            if (end == wanted) return moves;
            if (!end.empty()) break;
            ChessMove legal[kMaxMoves];
            const int count = CollectLegalMoves(position, legal);
            const ChessMove move = pick(position, legal, count, random);
            // A null move means that the picker found no candidate; the walk is dropped and the
            // next attempt begins.
            if (move.IsNull()) break;
            // UCI moves are lower case without spaces, such as e7e8q, so the wide text is reduced
            // to that form.
            std::wstring text;
            AppendCoordinateMove(text, move);
            std::string coordinate;
            for (wchar_t c : text)
                if (c != L' ') coordinate += static_cast<char>(std::tolower(static_cast<int>(c)));
            moves.push_back(coordinate);
            PlayMove(position, move);
        }
    }
    return {};
}

// The bounds of the distribution are inclusive, hence size - 1, which would wrap around for an
// empty list. That case gives a default move, which ends the walk.
ChessMove RandomOf(const std::vector<ChessMove>& moves, std::mt19937& random)
{
    if (moves.empty()) return ChessMove();
    return moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(random)];
}

TEST(MatchTest, GameEnds)
{
    const std::vector<std::string> fool = {"script", "f2f3", "e7e5", "g2g4", "d8h4"};
    // After these 19 plies Black is to move and has no legal move, though not in check.
    const std::vector<std::string> stalemate = {"script", "e2e3", "a7a5", "d1h5", "a8a6", "h5a5", "h7h5",
                                                "h2h4",   "a6h6", "a5c7", "f7f6", "c7d7", "e8f7", "d7b7",
                                                "d8d3",   "b7b8", "d3h7", "b8c8", "f7g6", "c8e6"};
    // The start position stands on the board at plies 0, 4 and 8, so the eighth move makes the
    // third occurrence.
    const std::vector<std::string> shuffle = {"script", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
    struct Case {
        MatchEngine white, black;
        const char* result;
        const char* termination;
    };
    const TimeControl tc{5000, 100};
    const Case cases[] = {
        {Scripted(fool), Scripted(fool), "0-1", "checkmate"},
        {Scripted(stalemate), Scripted(stalemate), "1/2-1/2", "stalemate"},
        {Scripted(shuffle), Scripted(shuffle), "1/2-1/2", "threefold repetition"},
        {Scripted({"illegal"}), Scripted({"script"}), "0-1", "White played an illegal move: e1e8"},
        {Scripted({"script"}), Scripted({"crash"}), "1-0", "Black engine crashed"},
        {Scripted({"script"}), Scripted({"slow", "700"}), "1-0", "Black lost on time"},
        {Scripted({"hang"}), Scripted({"script"}), "0-1", "White engine hung (no move, killed)"},
    };
    // Shorter than the slow engine's wait of 700 ms, so its first move already oversteps the time;
    // with 5000 ms it would not.
    const TimeControl shortClock{500, 0};
    for (const Case& c : cases) {
        // The clock is chosen by the expected text: "time" or "hung" selects the short one.
        const bool clockMatters = std::string(c.termination).find("time") != std::string::npos ||
            std::string(c.termination).find("hung") != std::string::npos;
        const PlayedGame game = PlayMatchGame(c.white, c.black, OpeningLine{}, clockMatters ? shortClock : tc);
        EXPECT_EQ(game.result, c.result) << c.termination;
        EXPECT_EQ(game.termination, c.termination);
    }
}

// Each game is first found on the board alone and then replayed by two engines, so PlayMatchGame
// has to see the same end at the same ply.
TEST(MatchTest, DrawsByTheFiftyMoveRuleAndBareMaterial)
{
    // Fifty moves: piece moves that capture nothing and never repeat a position.
    const std::vector<std::string> fifty = WalkToEnd(
        [](const CPosition& position, const ChessMove* legal, int count, std::mt19937& random) {
            std::vector<ChessMove> quiet;
            for (int i = 0; i < count; ++i) {
                // Removing the colour bit lets one comparison cover the pawns of both sides.
                const int mover = position.GetPiece(legal[i].from) & ~kBlack;
                if (mover == kPawn || position.GetPiece(legal[i].to) != kEmpty) continue;
                // The move is tried on a copy. It is kept only if the new position has not
                // occurred before and leaves the opponent a reply, which avoids repetition, mate
                // and stalemate.
                CPosition after = position;
                PlayMove(after, legal[i]);
                ChessMove replies[kMaxMoves];
                if (after.GetRepetitionCount() == 0 && CollectLegalMoves(after, replies) > 0) quiet.push_back(legal[i]);
            }
            return RandomOf(quiet, random);
        },
        "fifty-move rule");
    // Bare material: captures first, promotions never.
    const std::vector<std::string> bare = WalkToEnd(
        [](const CPosition& position, const ChessMove* legal, int count, std::mt19937& random) {
            std::vector<ChessMove> captures, others;
            for (int i = 0; i < count; ++i) {
                // Without promotions no new pieces appear, so the material can only shrink.
                if (legal[i].promotion != 0) continue;
                (position.GetPiece(legal[i].to) != kEmpty ? captures : others).push_back(legal[i]);
            }
            return RandomOf(captures.empty() ? others : captures, random);
        },
        "insufficient material");
    // An empty list would make the engines play their first legal moves, a different game, so the
    // test stops here.
    ASSERT_FALSE(fifty.empty());
    ASSERT_FALSE(bare.empty());

    struct Case {
        const std::vector<std::string>& moves;
        const char* termination;
    };
    for (const Case& c : {Case{fifty, "fifty-move rule"}, Case{bare, "insufficient material"}}) {
        std::vector<std::string> script = {"script"};
        script.insert(script.end(), c.moves.begin(), c.moves.end());
        // The game lasts at least 100 plies in the fifty-move case, and there is no increment, so
        // each side gets a full minute.
        const PlayedGame game = PlayMatchGame(Scripted(script), Scripted(script), OpeningLine{}, TimeControl{60000, 0});
        EXPECT_EQ(game.result, "1/2-1/2") << c.termination;
        EXPECT_EQ(game.termination, c.termination);
        EXPECT_EQ(game.moves.size(), c.moves.size()) << c.termination;
    }
}

// The opening supplies plies 0 to 2, so Black is asked first, at ply 3. The three "x" entries fill
// the script up to that index, and d8h4 mates as the fourth move.
TEST(MatchTest, OpeningColoursAndPgn)
{
    const OpeningLine opening = Opening("1. f3 e5 2. g4");
    const PlayedGame game =
        PlayMatchGame(Scripted({"script"}), Scripted({"script", "x", "x", "x", "d8h4"}), opening, TimeControl{5000, 0});
    EXPECT_EQ(game.white, "Scripted script");
    EXPECT_EQ(game.result, "0-1");
    ASSERT_EQ(game.moves.size(), 4u);
    const std::string pgn = MatchGameToPgn(game, 3);
    EXPECT_NE(pgn.find("[Termination \"checkmate\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[Termination \"checkmate\"]\n[TimeControl \"5+0\"]\n\n"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("Qh4#"), std::string::npos) << pgn;
    int games = 0;
    // The expectations inside the callback run only if a game is read, which is why the games are
    // counted and checked afterwards.
    ReadPgnFileGameTrees(pgn, [&](PgnStreamGame&& read) {
        ++games;
        PgnGameParts parts;
        BuildPgnGame(read.tree, parts);
        EXPECT_EQ(parts.mainLine.GetSize(), 4);
        EXPECT_EQ(parts.unresolvedMoves, 0);
    });
    EXPECT_EQ(games, 1);
}

TEST(MatchTest, TimeControlTagWritesSeconds)
{
    EXPECT_EQ(TimeControlTag({60000, 0}), "60+0");
    EXPECT_EQ(TimeControlTag({1500, 100}), "1.5+0.1");
    EXPECT_EQ(TimeControlTag({1, 1010}), "0.001+1.01");
}

// The order is wins, losses, draws. A draw counts half: (3 + 2 / 2) / 6 = 0.667. No games must
// give 0.000 and not a division by zero.
TEST(MatchTest, ScoreLine)
{
    EXPECT_EQ(ScoreLine("A", "B", 3, 1, 2), "Score of A vs B: 3 - 1 - 2 [0.667] 6");
    EXPECT_EQ(ScoreLine("A", "B", 0, 0, 0), "Score of A vs B: 0 - 0 - 0 [0.000] 0");
}

// The heading row and the blank line must not count as openings. The rest covers a tabbed row,
// coordinate moves with a result at the end, and a line with "1.d4" and a carriage return.
TEST(OpeningLinesTest, ReadsCoordinateAndAlgebraicLines)
{
    std::vector<OpeningLine> lines;
    std::string error;
    ASSERT_TRUE(
        ReadOpeningLines("eco\tname\tpgn\nA00\tTest\t1. e4 e5 2. Nf3\n\ne2e4 c7c5 g1f3 1-0\n1.d4 d5\r\n", lines, error))
        << error;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].moves.size(), 3u);
    EXPECT_EQ(lines[1].moves.size(), 3u);
    EXPECT_EQ(lines[2].moves.size(), 2u);
    // One bad line fails the whole text: the earlier contents and the good first line must both be
    // gone from lines.
    EXPECT_FALSE(ReadOpeningLines("1. e4 e5\n1. e4 Ke7 2. Qxf7\n", lines, error));
    EXPECT_NE(error.find("opening line 2"), std::string::npos);
    EXPECT_NE(error.find("Qxf7"), std::string::npos);
    EXPECT_TRUE(lines.empty());
}

} // namespace
