/*
 * Runs generated PGN text through the parallel reader and checks what reaches the consumer. Each
 * test writes a temporary file and gives the reader a callback that turns one game into one item.
 * Run then hands the pieces to a lambda, which collects their items, error counts and notes. A
 * piece size of 64 holds only a game or two, so order, numbering and failures are tested across
 * many pieces.
 */
#include "databases/pgn/ParallelPgnReader.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace talvorn;
using namespace nativetest;

namespace {

// Games named by their Event tag; every fifth cut short by a bad move.
std::string NumberedGames(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "[Event \"" + std::to_string(i) + "\"]\n\n";
        // The king on e1 cannot reach e4, so games 4, 9, 14 and so on break off after 1. e4 e5.
        text += i % 5 == 4 ? "1. e4 e5 2. Ke4 *\n\n" : "1. e4 e5 2. Nf3 *\n\n";
    }
    return text;
}

struct Source {
    // Must stay above path: members are initialised in declaration order, and path is built from
    // folder.
    TempFolder folder{"parallel_pgn_"};
    std::wstring path;

    explicit Source(const std::string& bytes) : path(folder.File("games.pgn"))
    {
        // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed
        // before a reader opens the file.
        std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
    }
};

using Reader = CParallelPgnReader<std::wstring>;

TEST(ParallelPgnReader, HandsGamesOnInFileOrderWithTheirErrors)
{
    const Source source(NumberedGames(300));
    for (const size_t workers : {1u, 3u}) {
        // Tiny pieces put many pieces in flight at once.
        Reader reader(
            source.path, workers,
            [](CGame& game, std::wstring& event) {
                event = game.Header().m_event.m_name;
                return event != L"7"; // dropped as an error
            },
            64);
        std::vector<std::wstring> events;
        int errors = 0;
        // The games not kept whole, by their number in the file.
        std::vector<std::wstring> named;
        int read = 0;
        reader.Run([&](Reader::Piece& piece) {
            events.insert(events.end(), piece.items.begin(), piece.items.end());
            errors += piece.errors;
            // A note's index counts from zero within its piece, so the games of earlier pieces are
            // added. With 6 games read before, index 1 gives game 8. That is why read grows only
            // after this loop.
            for (const PgnPieceNote& note : piece.notes)
                named.push_back(std::to_wstring(read + note.index + 1) + L" " + note.problem);
            read += piece.games;
        });
        std::vector<std::wstring> expected;
        std::vector<std::wstring> expectedNamed;
        for (int i = 0; i < 300; ++i) {
            if (i != 7) expected.push_back(std::to_wstring(i));
            if (i == 7) expectedNamed.push_back(L"8 cannot be stored; not kept");
            // A game cut short is noted but still kept, so its number stays in expected as well.
            // Game 7 is refused and leaves no item.
            if (i % 5 == 4)
                expectedNamed.push_back(std::to_wstring(i + 1) + L" move 2.Ke4 cannot be played; kept up to move 1");
        }
        EXPECT_EQ(events, expected) << workers;
        // 300 / 5 = 60 games with a bad move, plus the one the callback refused.
        EXPECT_EQ(errors, 60 + 1) << workers;
        EXPECT_EQ(read, 300) << workers;
        EXPECT_EQ(named, expectedNamed) << workers;
    }
}

TEST(ParallelPgnReader, EscapeLinesAreNoGamesWhereverThePiecesEnd)
{
    // A bulletin: escape lines before the first game, between games and
    // between moves; tiny pieces end at every place a game can start.
    std::string text = "% Bulletin 7\n% typed by the arbiter\n";
    for (int i = 0; i < 40; ++i) {
        // The escape line splits the moves, so a reader that stopped at it would report 2
        // half-moves instead of the 3 expected below.
        text += "[Event \"" + std::to_string(i) + "\"]\n\n1. e4 e5\n% 2. Bc4 was the old main line\n2. Nf3 *\n\n";
        if (i % 3 == 0) text += "% round " + std::to_string(i) + " ends\n";
    }
    const Source source(text);
    Reader reader(
        source.path, 2,
        [](CGame& game, std::wstring& moves) {
            moves = game.Header().m_event.m_name + L":" + std::to_wstring(game.GetMainLine().GetSize());
            return true;
        },
        64);
    std::vector<std::wstring> games;
    int errors = 0;
    reader.Run([&](Reader::Piece& piece) {
        games.insert(games.end(), piece.items.begin(), piece.items.end());
        errors += piece.errors;
    });
    std::vector<std::wstring> expected;
    for (int i = 0; i < 40; ++i)
        expected.push_back(std::to_wstring(i) + L":3");
    EXPECT_EQ(games, expected);
    EXPECT_EQ(errors, 0);
}

TEST(ParallelPgnReader, FailuresOfWorkersAndConsumerReachTheCaller)
{
    const Source source(NumberedGames(200));
    Reader converting(
        source.path, 3,
        [](CGame& game, std::wstring&) {
            // Game 150 lies well into the file, so the exception is raised in a callback after
            // many games have gone before it.
            if (game.Header().m_event.m_name == L"150") throw std::runtime_error("convert");
            return true;
        },
        64);
    EXPECT_THROW(converting.Run([](Reader::Piece&) {}), std::runtime_error);

    Reader consuming(
        source.path, 3, [](CGame&, std::wstring&) { return true; }, 64);
    int pieces = 0;
    EXPECT_THROW(consuming.Run([&](Reader::Piece&) {
        if (++pieces == 3) throw std::runtime_error("consume");
    }),
                 std::runtime_error);
    // Still 3 after the throw: the consumer is not called again once it has failed.
    EXPECT_EQ(pieces, 3);
}

} // namespace
