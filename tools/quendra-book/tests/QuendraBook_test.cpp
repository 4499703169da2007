// quendra-book: building from hand-written games and from the masters'
// games, showing a position, refusing bad arguments; the engine finds what
// the builder wrote and plays it from the start position.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/chess/CoordinateMove.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/OpeningBook.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/bookwriter/BookWriter.h"
#include "engines/quendra/tests/BoardTestSupport.h"
#include "engines/quendra/tests/EngineFilesTestSupport.h"
#include "platform/Utf8.h"

using namespace quendra;

namespace {

// Runs the book tool as a child process on files the tests write, and compares its exit status and
// printed totals with counts worked out by hand. A run's status stays -1 when the tool could not
// be started or did not exit normally. Written books are also read back with the engine's own
// code. The last test opens a large book in the engine, replays games on the shared global board,
// and at each position compares a plain scan of the entries with the engine's lookup and its
// chosen move. That needs the book opened before the first lookup and the board kept in step with
// the game.
struct ToolRun {
    int status = -1;
    std::string out;
};

// The command goes through a shell, so arguments with spaces must be quoted by the caller. Error
// output is discarded, which means tests can check the status and standard output but not the
// wording of a refusal.
ToolRun RunTool(const std::string& arguments)
{
    ToolRun run;
    const std::string command = std::string(QUENDRA_BOOK_PATH) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t got = 0;
    // Reads to the end of the output before closing the pipe, so the tool can finish writing and
    // its status is that of a complete run.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    // Exit statuses run from 0 to 255, so -1 cannot be mistaken for an expected refusal with 1 or
    // 2.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Trailing newlines go first, otherwise the last line of a finished output would be empty:
// "a\nb\n" gives "b". Text without a newline is returned whole.
std::string LastLine(const std::string& text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const size_t newline = trimmed.find_last_of('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

// Single quotes keep the spaces of a FEN or a path in one shell argument. The text itself must not
// contain a single quote.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class QuendraBookTest : public ::testing::Test {
protected:
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the tool starts. A second call replaces the first text.
    void WritePgn(const std::string& text) { std::ofstream(Pgn(), std::ios::binary) << text; }
    std::string Pgn() const { return folder.path + "/games.pgn"; }
    std::string Book() const { return folder.path + "/book.qcs"; }
    quendra_test::ScopedFolder folder;
};

TEST_F(QuendraBookTest, BuildsCountsAndShows)
{
    // Three games share 1. e4 c5; one of them is a rejected game's text, one
    // plays an illegal move, and the FEN game adds nothing.
    WritePgn("[Result \"1-0\"]\n\n1. e4 c5 2. Nf3 d6 1-0\n\n"
             "[Result \"1-0\"]\n\n1. e4 c5 2. Nc3 1-0\n\n"
             "[Result \"1/2-1/2\"]\n\n1. e4 c5 2. Nf3 Nc6 1/2-1/2\n\n"
             "[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 1-0\n\n"
             "[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n[SetUp \"1\"]\n[Result \"*\"]\n\n1. Kd2 *\n\n");
    // Runs with the defaults, --max-ply 30 and --min-games 2.
    ToolRun run = RunTool("build " + Quote(Pgn()) + " " + Quote(Book()));
    ASSERT_EQ(run.status, 0) << run.out;
    // e4 and c5 (3 games each) and Nf3 (2 games) reach --min-games 2; the
    // game with Ke3 is an error and left out whole.
    EXPECT_EQ(LastLine(run.out), "games 5, errors 1, positions 3, entries 3");
    std::vector<QcsBookEntry> entries = ReadBookFileEntries(Book());
    ASSERT_EQ(entries.size(), 3u);
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LE(entries[i - 1].key, entries[i].key);

    run = RunTool("show " + Quote(Book()) + " " + Quote(kStart));
    ASSERT_EQ(run.status, 0);
    // e4: 3 games, class 1; White scored 2.5 / 3: 4 + round(2.5) = 7.
    EXPECT_NE(run.out.find("e2e4 class 1 weight 7"), std::string::npos) << run.out;
    EXPECT_NE(LastLine(run.out).find("entries 1"), std::string::npos);
    run = RunTool("show " + Quote(Book()) + " " + Quote("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
    // c5: 3 games, class 1; Black scored 0.5 / 3: 4 + round(0.5) = 5.
    EXPECT_NE(run.out.find("c7c5 class 1 weight 5"), std::string::npos) << run.out;

    // --min-games 1 keeps every move; --max-ply 1 keeps the first moves only.
    run = RunTool("build " + Quote(Pgn()) + " " + Quote(Book()) + " --min-games 1");
    // The six entries are e4 at the start, c5 after it, Nf3 and Nc3 after c5, and d6 and Nc6 after
    // Nf3: four positions with 1, 1, 2 and 2 moves.
    EXPECT_EQ(LastLine(run.out), "games 5, errors 1, positions 4, entries 6");
    run = RunTool("build " + Quote(Pgn()) + " " + Quote(Book()) + " --max-ply 1 --min-games 1");
    // Only e4 lies within one ply. The game with Ke3 still counts as an error, because a game is
    // checked whole before its moves are cut to the limit.
    EXPECT_EQ(LastLine(run.out), "games 5, errors 1, positions 1, entries 1");
}

TEST_F(QuendraBookTest, RefusesBadArguments)
{
    WritePgn("1. e4 *\n");
    // Each of these is wrong on the command line itself, which gives status 2: no command, missing
    // operands, an option without its value, a number out of range or not a number, an unknown
    // option, and an unknown command.
    for (const std::string& arguments :
         {std::string(""), std::string("build"), "build " + Pgn(), "build " + Pgn() + " " + Book() + " --max-ply",
          "build " + Pgn() + " " + Book() + " --max-ply 0", "build " + Pgn() + " " + Book() + " --min-games x",
          "build " + Pgn() + " " + Book() + " --fast 1", "show " + Book(), std::string("list")})
        EXPECT_EQ(RunTool(arguments).status, 2) << arguments;
    // From here the command lines are well formed and the files are at fault, which gives status 1
    // instead of 2.
    EXPECT_EQ(RunTool("build /dev/zero " + Book()).status, 1);
    EXPECT_EQ(RunTool("build " + folder.path + " " + Book()).status, 1);
    EXPECT_EQ(RunTool("build " + Pgn() + " " + folder.path + "/missing/book.qcs").status, 1);
    // A valid book must exist first, so that the refusals below come from the positions and not
    // from the file.
    ASSERT_EQ(RunTool("build " + Pgn() + " " + Book()).status, 0);
    // The first and last texts have no kings. In the second, White is to move while the rook on e1
    // already attacks the king on e8 along the open file.
    for (const char* fen : {"8/8/8/8/8/8/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "nonsense"})
        EXPECT_EQ(RunTool("show " + Book() + " " + Quote(fen)).status, 1) << fen;
    // Files that are no book: not whole entries, or nothing at all.
    const std::string junk = folder.path + "/junk.qcs";
    // The empty file is shorter than the four-byte count, and the sentence does not leave whole
    // entries after its first four bytes.
    for (const char* text : {"no book, only a sentence.", ""}) {
        std::ofstream(junk, std::ios::binary) << text;
        EXPECT_EQ(RunTool("show " + Quote(junk) + " " + Quote(kStart)).status, 1) << text;
    }
}

TEST_F(QuendraBookTest, ShowReadsBooksInPiecesAndTrustsTheFileSizeOverTheCount)
{
    // 4 GiB of zeros and one entry (a sparse file): its count is 0, so
    // nothing past it is read, where reading it whole ran out of memory.
    const std::string sparse = folder.path + "/sparse.qcs";
    // The file has to exist before it can be resized; the one byte written is part of the zero
    // count.
    std::ofstream(sparse, std::ios::binary).put('\0');
    std::error_code error;
    // The size is a count plus whole entries, so the length check lets the file through. The shift
    // is done in uintmax_t because 4 << 30 is 2 to the power 32, too large for a 32-bit int.
    std::filesystem::resize_file(sparse, (uintmax_t{4} << 30) + 4 + kBookEntryBytes, error);
    if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
    ToolRun run = RunTool("show " + Quote(sparse) + " " + Quote(kStart));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(LastLine(run.out).find("entries 0"), std::string::npos) << run.out;
    std::filesystem::remove(sparse);

    // A count far beyond the entries the file holds: the entries there count.
    WritePgn("1. e4 e5 *\n\n1. e4 c5 *\n\n1. d4 d5 *\n");
    ASSERT_EQ(RunTool("build " + Pgn() + " " + Book() + " --min-games 1").status, 0);
    const std::vector<QcsBookEntry> entries = ReadBookFileEntries(Book());
    // Two first moves, two replies to e4 and one reply to d4 make five. The two first moves are
    // what the start position shows below.
    ASSERT_EQ(entries.size(), 5u);
    // Only the count in the file's head changes; the five entries are written back as they were.
    ASSERT_TRUE(WriteRawBookFile(Book(), INT32_MAX, entries));
    EXPECT_EQ(ReadBookFileEntries(Book()).size(), 5u);
    run = RunTool("show " + Quote(Book()) + " " + Quote(kStart));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(LastLine(run.out).find("entries 2"), std::string::npos) << run.out;
    // The same entries out of key order are no book the engine could search.
    std::vector<QcsBookEntry> reversed(entries.rbegin(), entries.rend());
    // With equal keys at both ends the reversed list would still be in order, and the refusal
    // expected below would prove nothing.
    ASSERT_NE(reversed.front().key, reversed.back().key);
    // The count is right this time, so the order of the keys is the only thing left to refuse.
    ASSERT_TRUE(WriteRawBookFile(Book(), static_cast<int32_t>(reversed.size()), reversed));
    EXPECT_EQ(RunTool("show " + Quote(Book()) + " " + Quote(kStart)).status, 1);
    EXPECT_EQ(RunTool("show " + Quote(folder.path) + " " + Quote(kStart)).status, 1);
}

// With the masters' games: the engine's own lookup finds the builder's entries
// for positions of the games, and the go entry answers the start position
// from the book at depth 0.
class MastersBookTest : public quendra_test::EngineFilesTest { };

TEST_F(MastersBookTest, EngineFindsTheBuildersEntries)
{
    const std::string masters = TALVORN_SOURCE_DIR "/../shared/data/pgn/masters.pgn";
    if (!std::filesystem::exists(masters)) GTEST_SKIP() << "masters.pgn not found at " << masters;
    // The folder must exist before the tool runs, as the tool fails on an output path in a missing
    // folder.
    std::filesystem::create_directories(Engines());
    const std::string book = Engines() + kBookFileName;
    const ToolRun run = RunTool("build " + Quote(masters) + " " + Quote(book));
    ASSERT_EQ(run.status, 0);
    int games = 0, errors = 0, positions = 0, entryCount = 0;
    // All four numbers must be read, so a changed summary line fails here and does not leave zeros
    // for the checks below.
    ASSERT_EQ(std::sscanf(LastLine(run.out).c_str(), "games %d, errors %d, positions %d, entries %d", &games, &errors,
                          &positions, &entryCount),
              4)
        << run.out;
    EXPECT_GT(games, 1000);
    EXPECT_LT(errors, games / 10);
    const std::vector<QcsBookEntry> all = ReadBookFileEntries(book);
    ASSERT_EQ(static_cast<int>(all.size()), entryCount);
    // Opens the book for the engine; the lookups and probes below work on this open file.
    ASSERT_EQ(OpenBookFile(kBookFileName), 1);
    ASSERT_EQ(BookEntryCount(), entryCount);

    // Positions of the first games, every ply within the default --max-ply.
    std::ifstream file(masters, std::ios::binary);
    // Reads at most the first 1,048,576 bytes. The string is then cut to what was really read, so
    // a smaller file leaves no zero bytes for the PGN reader.
    std::string head(1 << 20, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(file.gcount()));
    int sampled = 0, withEntries = 0;
    talvorn::ReadPgnFileGameTrees(head, [&](talvorn::PgnStreamGame&& game) {
        // sampled counts positions, not games, and is tested only between games. A game begun at
        // 2999 can therefore carry it to 3029.
        if (game.rejected || sampled >= 3000) return;
        talvorn::PgnGameParts parts;
        talvorn::BuildPgnGame(game.tree, parts);
        if (parts.setUp || parts.unresolvedMoves || parts.badStart) return;
        // Each replay begins from the start position, whatever the previous game left on the
        // board.
        NewGameRecord();
        std::wstring text;
        for (int i = 0; i < std::min(parts.mainLine.GetSize(), 30); ++i) {
            const uint32_t key = BookKeyOfPosition(g_board.sideToMove);
            const uint16_t check = BookCheckByteOfPosition();
            // The reference result, made by scanning every entry without the engine's lookup. A
            // multiset also shows an entry that is found twice or lost among equal moves.
            std::multiset<uint16_t> expected;
            for (const QcsBookEntry& e : all)
                if (e.key == key && (e.check >> 8) == check) expected.insert(e.move);
            int32_t index = -1;
            const QcsBookEntry* first = nullptr;
            std::multiset<uint16_t> found;
            // The lookup gives the first entry of the key, and the loop walks on while the key
            // stays the same. If nothing is found, found stays empty and must still equal
            // expected, so positions outside the book are tested too.
            if (FindBookPosition(key, &index, &first)) {
                for (int32_t k = index; k < static_cast<int32_t>(all.size()) && all[k].key == key; ++k)
                    if ((all[k].check >> 8) == check) found.insert(all[k].move);
                EXPECT_EQ(first->key, key);
                // An entry before index with the same key would mean that the lookup landed inside
                // the run and missed its beginning.
                EXPECT_TRUE(index == 0 || all[index - 1].key != key) << "the first entry of the key";
            }
            EXPECT_EQ(found, expected) << "game " << sampled << " ply " << i;
            if (!expected.empty()) {
                // Any style-32 choice is one of the position's entries.
                std::vector<EngineMove> moves = LegalMovesByMaking(0);
                ResetBookEnd();
                const EngineMove chosen = ProbeOpeningBook(g_board.sideToMove, 32 | kSearchOptionBookPresent,
                                                           moves.data(), static_cast<int>(moves.size()));
                // None is chosen only when every entry repeats a position.
                bool listed = false, repeats = true;
                for (uint16_t m : expected) {
                    // Only the low 12 bits name the move; the bits above them hold the class in a
                    // book entry.
                    listed |= (m & 0xFFF) == (chosen & 0xFFF);
                    EngineMove move = static_cast<EngineMove>(m & 0xFFF);
                    // A failed assertion here leaves only the callback, so the remaining games are
                    // still replayed.
                    ASSERT_TRUE(ValidateMove(&move));
                    MakeMove(move);
                    // Counted while the move is on the board. The move is then taken back, so that
                    // the next entry and the replay itself start from the same position.
                    repeats &= CountRepetitions() > 0;
                    UnmakeMove();
                }
                // Choosing nothing is accepted only if repeats stayed true, which takes a
                // repetition after every listed move.
                if (chosen == 0) listed = repeats;
                EXPECT_TRUE(listed) << "game " << sampled << " ply " << i << " chose " << MoveToText(chosen) << " of "
                                    << MovesText({expected.begin(), expected.end()});
            }
            withEntries += expected.empty() ? 0 : 1;
            ++sampled;
            text.clear();
            talvorn::FormatCoordinateMove(text, parts.mainLine[i].GetMove());
            // Plays the game's move only after the checks, which moves the board on to the
            // position of the next ply.
            ApplyMoveList(talvorn::WideToUtf8(text).c_str());
        }
    });
    // These two limits keep the test from passing emptily, with few positions replayed or hardly
    // any of them in the book.
    EXPECT_GT(sampled, 1000);
    EXPECT_GT(withEntries, sampled / 3);

    SetStartPosition("");
    EngineGoParams params{};
    // A depth of 8 is requested while the last depth report must say 0, which shows that the book
    // answered and no search was needed.
    params.depth = 8;
    // Drops earlier reports, so the single best report expected below belongs to this search.
    host.ClearReports();
    EXPECT_EQ(GoSearch(&params), kStopBookMove | kResultMovePlayed);
    const auto best = host.Reports("best");
    ASSERT_EQ(best.size(), 1u);
    EngineMove move = ParseMoveText(best[0].text.c_str(), 4);
    ASSERT_TRUE(ValidateMove(&move));
    bool inBook = false;
    for (const QcsBookEntry& e : all)
        inBook |= e.key == BookKeyOfPosition(kWhite) && (e.move & 0xFFF) == (move & 0xFFF);
    EXPECT_TRUE(inBook) << best[0].text;
    // Must hold before back() is called, which is undefined on an empty list.
    ASSERT_FALSE(host.Reports("depth").empty());
    EXPECT_EQ(host.Reports("depth").back().depth, 0);
}

} // namespace
