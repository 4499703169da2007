// engine-uci's session over the Quendra 13 library and over the host's
// scriptable fake engine, and its command reader.
#include "tools/engine-uci/UciCommand.h"
#include "tools/engine-uci/UciSession.h"

#include "engineplay/EngineChess.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace talvorn;

namespace {

// Feeds command lines to the reader and to whole sessions, then checks the lines that come back. A
// session writes from the reading thread and from the engine's worker thread, so its output is
// gathered under a mutex, and the tests wait for a prefix or for the best move before they judge
// an asynchronous search. Where exact engine answers matter, a scripted fake engine supplies them
// and its log shows what it was sent. The other session tests load real engine libraries and look
// at legality, counts, timing and forced moves.
class Transcript {
public:
    CUciSession::Output Sink()
    {
        // The sink keeps a plain pointer to this object, so the transcript must outlive the
        // session; the tests declare it first for that reason.
        return [this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
            m_changed.notify_all();
        };
    }
    // Returns a copy, so a caller can walk the lines without the lock while the worker thread goes
    // on adding to them.
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }
    // Matches at the start of a line only, since rfind with position 0 can't look further along.
    // Longer words match too: "info depth 3" also counts a line for depth 30, which is why some
    // callers end the prefix with a space.
    int Count(const std::string& prefix)
    {
        int n = 0;
        for (const std::string& line : Lines())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    // The first line starting with the prefix, waiting for it up to ten seconds.
    std::string WaitFor(const std::string& prefix)
    {
        // The predicate scans all lines kept since the last Clear, so an answer that arrived
        // before the call is found at once. On a timeout the result stays empty, which callers
        // treat as "no such line". Call Clear before a new search, or the previous search's best
        // move is returned.
        std::unique_lock lock(m_mutex);
        std::string found;
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const std::string& line : m_lines)
                if (line.rfind(prefix, 0) == 0) {
                    found = line;
                    return true;
                }
            return false;
        });
        return found;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

TEST(UciCommandTest, ReadsCommands)
{
    // The numbers all differ, so a value stored in the wrong field shows up in the checks.
    UciCommand go =
        ParseUciCommand("go wtime 1000 btime 2000 winc 10 binc 20 movestogo 5 depth 3 nodes 400 movetime 50 "
                        "infinite ponder searchmoves e2e4 g1f3");
    ASSERT_EQ(go.kind, UciCommandKind::kGo);
    EXPECT_EQ(go.go.whiteTime, 1000);
    EXPECT_EQ(go.go.blackTime, 2000);
    EXPECT_EQ(go.go.whiteIncrement, 10);
    EXPECT_EQ(go.go.blackIncrement, 20);
    EXPECT_EQ(go.go.movesToGo, 5);
    EXPECT_EQ(go.go.depth, 3);
    EXPECT_EQ(go.go.nodes, 400);
    EXPECT_EQ(go.go.moveTime, 50);
    EXPECT_TRUE(go.go.infinite);
    EXPECT_TRUE(go.go.ponder);
    EXPECT_EQ(go.go.searchMoves, (std::vector<std::string>{"e2e4", "g1f3"}));

    // Name and value may both hold spaces; the word "value" parts them. A button option has no
    // value, so the rest of its line is the name.
    UciCommand option = ParseUciCommand("setoption name Play Style value Aggressive Mode");
    EXPECT_EQ(option.kind, UciCommandKind::kSetOption);
    EXPECT_EQ(option.name, "Play Style");
    EXPECT_EQ(option.value, "Aggressive Mode");
    EXPECT_EQ(ParseUciCommand("setoption name Clear Hash").name, "Clear Hash");

    // The six FEN fields are kept together as one text, up to the word "moves".
    UciCommand fen = ParseUciCommand("position fen 8/8/8/8/8/8/4K3/k7 w - - 0 1 moves e2e3");
    EXPECT_EQ(fen.fen, "8/8/8/8/8/8/4K3/k7 w - - 0 1");
    EXPECT_EQ(fen.moves, std::vector<std::string>{"e2e3"});
    // A blank line is no command at all, while a position with neither a start position nor a FEN
    // is an unknown one.
    EXPECT_EQ(ParseUciCommand("   ").kind, UciCommandKind::kNone);
    EXPECT_EQ(ParseUciCommand("position").kind, UciCommandKind::kUnknown);
    // Limits keep their sign; one not given (or not a number) stays empty.
    const UciGoLimits zero = ParseUciCommand("go depth -5 movetime 0 nodes x wtime 0").go;
    EXPECT_EQ(zero.depth, -5);
    EXPECT_EQ(zero.moveTime, 0);
    EXPECT_EQ(zero.whiteTime, 0);
    EXPECT_FALSE(zero.nodes.has_value());
    EXPECT_FALSE(zero.blackTime.has_value());
    EXPECT_EQ(ParseUciCommand("go mate 3").go.mate, 3);
    EXPECT_EQ(ParseUciCommand("bench 4").benchDepth, 4);
}

TEST(UciCommandTest, PositionIsCheckedByTheChessCore)
{
    CPosition start;
    std::vector<ChessMove> moves;
    std::string error;
    EXPECT_TRUE(BuildUciPosition(ParseUciCommand("position startpos moves e2e4 e7e5 g1f3"), start, moves, error));
    EXPECT_EQ(moves.size(), 3u);
    // The second e2e4 is illegal because the pawn has already left e2. The error must name the
    // move, as the session reports it to the client.
    EXPECT_FALSE(BuildUciPosition(ParseUciCommand("position startpos moves e2e4 e2e4"), start, moves, error));
    EXPECT_NE(error.find("e2e4"), std::string::npos);
    EXPECT_FALSE(BuildUciPosition(ParseUciCommand("position fen rubbish"), start, moves, error));
    EXPECT_FALSE(BuildUciPosition(ParseUciCommand("position fen"), start, moves, error));
}

TEST(UciCommandTest, ScoresInUciUnits)
{
    EXPECT_EQ(UciScoreText(35), "cp 35");
    // MateScore counts plies and UCI counts moves, so plies are halved and rounded up: 1 gives 1,
    // 4 gives 2, 5 gives 3. A negative count means the side to move gets mated and rounds away
    // from zero, so -3 gives -2.
    EXPECT_EQ(UciScoreText(CEngineLibrary::MateScore(1)), "mate 1");
    EXPECT_EQ(UciScoreText(CEngineLibrary::MateScore(4)), "mate 2");
    EXPECT_EQ(UciScoreText(CEngineLibrary::MateScore(5)), "mate 3");
    EXPECT_EQ(UciScoreText(CEngineLibrary::MateScore(-2)), "mate -1");
    EXPECT_EQ(UciScoreText(CEngineLibrary::MateScore(-3)), "mate -2");
}

// Replays the given moves from the start position with the engine's answer added at the end. The
// chess core refuses a list with an illegal move, so as long as the earlier moves are legal, false
// means that the answer is not.
bool IsLegalAfter(const std::vector<std::string>& moves, const std::string& best)
{
    UciCommand command;
    command.startPosition = true;
    command.moves = moves;
    command.moves.push_back(best);
    CPosition start;
    std::vector<ChessMove> played;
    std::string error;
    return BuildUciPosition(command, start, played, error);
}

// One session is walked through identity, options, a position and three kinds of search. The steps
// build on each other: options and the position set early stay in force for the later searches.
TEST(UciSessionTest, QuendraSession)
{
    Transcript out;
    CUciSession session(out.Sink());
    ASSERT_TRUE(session.Load(QUENDRA13_PATH));
    session.HandleLine("uci");
    EXPECT_EQ(out.WaitFor("id name"), "id name Quendra 13");
    // The list below names ten different options and expects each once, so together with this
    // total an extra or a missing option fails the test.
    EXPECT_EQ(out.Count("option name"), 10);
    for (const char* expected :
         {"option name Hash type spin default 1 min 1 max 2048", "option name Clear Hash type button",
          "option name MultiPV type spin default 1 min 1 max 127",
          "option name UCI_LimitStrength type check default false",
          "option name UCI_Elo type spin default 1800 min 1000 max 2500",
          "option name Play Style type combo default Active var Active var Aggressive var Solid",
          "option name Combinations type check default false", "option name Position Learning type check default true",
          "option name OwnBook type check default true", "option name Ponder type check default false"})
        EXPECT_EQ(out.Count(expected), 1) << expected;
    // A client waits for "uciok" as the end of the option list, so nothing may be written after
    // it.
    EXPECT_EQ(out.Lines().back(), "uciok");

    session.HandleLine("isready");
    EXPECT_EQ(out.WaitFor("readyok"), "readyok");
    session.HandleLine("setoption name Hash value 2");
    session.HandleLine("setoption name Play Style value Solid");
    // Known options are taken silently; only the unknown name that follows must draw a message.
    EXPECT_EQ(out.Count("info string"), 0);
    session.HandleLine("setoption name No Such Thing value 3");
    EXPECT_EQ(out.Count("info string no such option"), 1);

    session.HandleLine("ucinewgame");
    session.HandleLine("position startpos moves e2e4 e7e5 g1f3");
    // A refused position must leave the one before it in force. The best move below is checked
    // against the three earlier moves, so a fall back to the start position would give a white
    // move where a black one is due.
    session.HandleLine("position startpos moves e2e4 e2e4");
    EXPECT_EQ(out.Count("info string illegal move"), 1);
    out.Clear();
    session.HandleLine("go depth 3");
    const std::string best = out.WaitFor("bestmove");
    ASSERT_FALSE(best.empty());
    // In "bestmove b8c6 ponder d2d4" the move starts at 9 and the next space is at 13, so four
    // characters are taken. Without a ponder move find returns npos, and npos - 9 is still more
    // than what is left, so substr takes the rest.
    EXPECT_TRUE(IsLegalAfter({"e2e4", "e7e5", "g1f3"}, best.substr(9, best.find(' ', 9) - 9))) << best;
    EXPECT_GE(out.Count("info depth 3 seldepth"), 1);

    out.Clear();
    session.HandleLine("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // An infinite search may not answer by itself, whatever it has found; the client has to send
    // the stop first.
    EXPECT_EQ(out.Count("bestmove"), 0);
    session.HandleLine("stop");
    // There is no wait before this count: "stop" must not return until the best move has been
    // written. The pause and second count below show that the worker thread doesn't send another
    // one late.
    EXPECT_EQ(out.Count("bestmove"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(out.Count("bestmove"), 1);

    out.Clear();
    session.HandleLine("go nodes 2000");
    session.WaitForBestMove();
    EXPECT_EQ(out.Count("bestmove"), 1);
    EXPECT_FALSE(session.HandleLine("quit"));
}

TEST(UciSessionTest, Quendra121Session)
{
    Transcript out;
    CUciSession session(out.Sink());
    ASSERT_TRUE(session.Load(QUENDRA121_PATH));
    session.HandleLine("uci");
    EXPECT_EQ(out.WaitFor("id name"), "id name Quendra 12.1");
    EXPECT_EQ(out.Count("option name"), 11);
    EXPECT_EQ(out.Count("option name Selectivity type spin default 7 min 0 max 7"), 1);
    EXPECT_EQ(out.Count("option name Extend Search type check default true"), 1);
    session.HandleLine("isready");
    EXPECT_EQ(out.WaitFor("readyok"), "readyok");

    // Several lines also in a search with a clock.
    session.HandleLine("setoption name MultiPV value 3");
    session.HandleLine("position startpos moves e2e4");
    out.Clear();
    session.HandleLine("go wtime 5000 btime 5000 depth 3");
    session.WaitForBestMove();
    // Each of the three lines must be reported exactly once at depth 3, under its own number. The
    // " pv" after the suffix keeps "multipv 1" from matching a number such as 10.
    for (int line = 1; line <= 3; ++line) {
        const std::string suffix = " multipv " + std::to_string(line);
        int found = 0;
        for (const std::string& text : out.Lines())
            found += text.rfind("info depth 3 ", 0) == 0 && text.find(suffix + " pv") != std::string::npos;
        EXPECT_EQ(found, 1) << line;
    }
    // Back to a single line, because the mate cases take the last score reported, which with three
    // lines could belong to a lesser move.
    session.HandleLine("setoption name MultiPV value 1");

    // A mate in one, and the side to be mated in two plies.
    struct Case {
        const char* position;
        const char* score;
    };
    // With White to move, a1a8 mates at once. With Black to move the king can only go to g8, and
    // a1a8 then mates, which is two plies and so "mate -1". The space ending each expected score
    // keeps "mate 1" from matching "mate 12".
    for (const Case& c : {Case{"position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1", "score mate 1 "},
                          Case{"position fen 7k/8/6K1/8/8/8/8/R7 b - - 0 1", "score mate -1 "}}) {
        session.HandleLine(c.position);
        out.Clear();
        session.HandleLine("go depth 4");
        session.WaitForBestMove();
        std::string last;
        for (const std::string& text : out.Lines())
            if (text.find(" score ") != std::string::npos) last = text;
        EXPECT_NE(last.find(c.score), std::string::npos) << c.position << ": " << last;
    }
    EXPECT_FALSE(session.HandleLine("quit"));
}

TEST(UciSessionTest, QuendraBenchIsRepeatable)
{
    // Each run has its own session and loads the library anew, so no session state carries over.
    // Only the node total is returned for comparison; the rate depends on the machine and is
    // checked for its label alone.
    auto run = [] {
        Transcript out;
        CUciSession session(out.Sink());
        EXPECT_TRUE(session.Load(QUENDRA13_PATH));
        session.HandleLine("bench 3");
        // The lines are read without waiting, since "bench" must finish its searches before
        // HandleLine returns.
        const std::vector<std::string> lines = out.Lines();
        EXPECT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 1].rfind("Nodes/second: ", 0), 0u);
        EXPECT_EQ(lines[lines.size() - 2].rfind("Nodes searched: ", 0), 0u);
        return lines[lines.size() - 2];
    };
    const std::string first = run();
    EXPECT_EQ(first, run());
    // Two runs that searched nothing would also agree, so a total of zero has to be ruled out.
    EXPECT_NE(first, "Nodes searched: 0");
}

using FakeCommandFunction = void (*)(const char*);
using FakeLogFunction = int (*)(char*, int);

// The host's scriptable fake engine, loaded beside the session's copy of it
// (one module) to script its answers and read its log.
class FakeEngineScript {
public:
    // Opening a library file that is already open yields the same module with one set of globals,
    // which is how commands given here reach the engine that the session loads. If the file or a
    // symbol is missing, a pointer stays null and Loaded reports it.
    FakeEngineScript() : m_module(dlopen(FAKE_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL))
    {
        if (m_module == nullptr) return;
        m_command = reinterpret_cast<FakeCommandFunction>(dlsym(m_module, "FakeEngine_Command"));
        m_log = reinterpret_cast<FakeLogFunction>(dlsym(m_module, "FakeEngine_Log"));
    }
    ~FakeEngineScript()
    {
        // Gives up this object's reference only. The tests declare the script before the session,
        // so the module is still held here while the session is torn down.
        if (m_module != nullptr) dlclose(m_module);
    }
    FakeEngineScript(const FakeEngineScript&) = delete;
    FakeEngineScript& operator=(const FakeEngineScript&) = delete;
    // Check this first: Command and Log call through the pointers without testing them.
    bool Loaded() const { return m_command != nullptr && m_log != nullptr; }
    void Command(const char* text) const { m_command(text); }
    std::string Log() const
    {
        std::string text(4096, '\0');
        // The result of m_log is taken as the length of the text. A negative one becomes 0 and
        // gives an empty log, and the resize cuts off the unused zeros of the buffer.
        text.resize(static_cast<size_t>(std::max(0, m_log(text.data(), static_cast<int>(text.size())))));
        return text;
    }

private:
    void* m_module;
    FakeCommandFunction m_command = nullptr;
    FakeLogFunction m_log = nullptr;
};

TEST(UciSessionTest, FakeEngineScoresAndEmptyMove)
{
    FakeEngineScript fake;
    ASSERT_TRUE(fake.Loaded());
    const auto command = [&](const char* text) { fake.Command(text); };
    command("reset");
    // The option has to be scripted before Load, which already sends the defaults of the options
    // the engine offers.
    command("option option name MultiPV type spin default 1 min 1 max 8");
    Transcript out;
    CUciSession session(out.Sink());
    ASSERT_TRUE(session.Load(FAKE_ENGINE_PATH));

    // Steps are parted by bars. A PV is held until the depth report behind it and both go out as
    // one info line: "pv 2 1 25" with "depth 2 3 1000" gives depth 2, seldepth 3, cp 25 and nodes
    // 1000. The mate step counts plies, so its 3 is written as "mate 2".
    command("go started|pv 2 1 25 e2e4 e7e5|depth 2 3 1000|mate 3 1 3 d2d4|depth 3 4 2000|best e2e4 e7e5");
    session.HandleLine("go depth 3");
    session.WaitForBestMove();
    EXPECT_EQ(out.Count("info depth 2 seldepth 3 score cp 25 nodes 1000"), 1);
    EXPECT_EQ(out.Count("info depth 3 seldepth 4 score mate 2 nodes 2000"), 1);
    EXPECT_EQ(out.Count("bestmove e2e4 ponder e7e5"), 1);

    out.Clear();
    // A mate in -2 plies is against the side to move, and halved it becomes "mate -1".
    command("go started|mate 3 1 -2 e2e4|depth 3 3 10|best e2e4");
    session.HandleLine("go depth 3");
    session.WaitForBestMove();
    EXPECT_EQ(out.Count("info depth 3 seldepth 3 score mate -1 nodes 10"), 1);

    out.Clear();
    session.HandleLine("setoption name MultiPV value 2");
    // Two lines of one depth, each followed by its own depth report, must not overwrite one
    // another. The script then ends the infinite search without a move, which UCI writes as
    // "0000".
    command("go started|pv 1 1 10 e2e4|depth 1 1 5|pv 1 2 -3 d2d4|depth 1 1 9|bestnull");
    session.HandleLine("go infinite");
    session.WaitForBestMove();
    const std::vector<std::string> lines = out.Lines();
    EXPECT_EQ(out.Count("info depth 1 seldepth 1 score cp 10 nodes 5"), 1);
    bool multi = false;
    for (const std::string& line : lines)
        multi |= line.find("multipv 2 pv d2d4") != std::string::npos;
    EXPECT_TRUE(multi);
    EXPECT_EQ(out.Count("bestmove 0000"), 1);
}

// The words the host sends for go limits of zero or less: the smallest
// limits, never 0 (which the interface reads as no limit at all).
TEST(UciSessionTest, ZeroAndNegativeLimitsAreSentAsTheSmallest)
{
    FakeEngineScript fake;
    ASSERT_TRUE(fake.Loaded());
    const auto command = [&](const char* text) { fake.Command(text); };
    command("reset");
    Transcript out;
    CUciSession session(out.Sink());
    ASSERT_TRUE(session.Load(FAKE_ENGINE_PATH));
    command("go started|best e2e4");
    struct Case {
        const char* go;
        const char* sent;
    };
    // Times of zero or less become 1, and such increments are left out: "wtime -50 btime 3000 winc
    // -5 binc 100" is sent as "wtime 1 btime 3000 binc 100". A node limit of zero or less turns
    // into depth 1. The mate depths fit a margin of ten plies: mate 3 gives 5 + 10 = 15, mate 0 is
    // taken as 1 and gives 11, and a huge count is held to 1000.
    for (const Case& c :
         {Case{"go movetime 0", "GoA movetime 1\n"}, Case{"go movetime -20", "GoA movetime 1\n"},
          Case{"go depth 0", "GoA depth 1\n"}, Case{"go depth -3", "GoA depth 1\n"},
          Case{"go nodes 0", "GoA depth 1\n"}, Case{"go nodes -1 movetime 500", "GoA movetime 500 depth 1\n"},
          Case{"go nodes 5000", "GoA nodes 5000\n"}, Case{"go wtime 0 btime 0 winc 0 binc 0", "GoA wtime 1 btime 1\n"},
          Case{"go wtime -50 btime 3000 winc -5 binc 100", "GoA wtime 1 btime 3000 binc 100\n"},
          Case{"go depth 4 movetime 300", "GoA movetime 300 depth 4\n"},
          // A mate in n: 2n - 1 plies and a margin deep, or less when a depth says so.
          Case{"go mate 3", "GoA depth 15\n"}, Case{"go mate 0", "GoA depth 11\n"},
          Case{"go mate 4 depth 2", "GoA depth 2\n"},
          Case{"go mate 99999999999999 movetime 50", "GoA movetime 50 depth 1000\n"}}) {
        // Several cases expect the same words, so each starts afresh; otherwise a "GoA depth 1"
        // logged for an earlier case could satisfy a later one.
        command("reset");
        command("go started|best e2e4");
        session.HandleLine(c.go);
        session.WaitForBestMove();
        const std::string text = fake.Log();
        // The newline in the expected text closes the match, so "depth 15" can't pass for "depth
        // 1" and an extra limit at the end is noticed.
        EXPECT_NE(text.find(c.sent), std::string::npos) << c.go << ":\n" << text;
    }
}

// Every go with nothing to spend answers with a legal move, from each engine
// library.
TEST(UciSessionTest, ZeroGoAnswersWithALegalMove)
{
    const char* const gos[] = {"go movetime 0",   "go depth 0",
                               "go nodes 0",      "go wtime 0 btime 0 winc 0 binc 0",
                               "go movetime -10", "go wtime -10 btime -10"};
    // Must stay the same as the moves in the position command below, since the answer is judged by
    // replaying this list.
    const std::vector<std::string> moves = {"e2e4", "e7e5", "g1f3", "b8c6"};
    for (const char* library : {QUENDRA13_PATH, QUENDRA121_PATH, SKARROW_ENGINE_PATH}) {
        Transcript out;
        CUciSession session(out.Sink());
        ASSERT_TRUE(session.Load(library)) << library;
        session.HandleLine("position startpos moves e2e4 e7e5 g1f3 b8c6");
        for (const char* go : gos) {
            out.Clear();
            session.HandleLine(go);
            const std::string best = out.WaitFor("bestmove");
            ASSERT_FALSE(best.empty()) << library << ": " << go;
            EXPECT_TRUE(IsLegalAfter(moves, best.substr(9, best.find(' ', 9) - 9))) << library << ": " << best;
            session.HandleLine("stop");
        }
        EXPECT_FALSE(session.HandleLine("quit"));
    }
}

// A depth beside a move time: the search ends at whichever comes first.
TEST(UciSessionTest, DepthAndMoveTimeEndAtTheFirst)
{
    for (const char* library : {QUENDRA13_PATH, SKARROW_ENGINE_PATH}) {
        Transcript out;
        CUciSession session(out.Sink());
        ASSERT_TRUE(session.Load(library)) << library;
        session.HandleLine("position startpos");
        // The move time comes first: depth 60 is never reached.
        session.HandleLine("go depth 60 movetime 200");
        EXPECT_FALSE(out.WaitFor("bestmove").empty()) << library;
        session.HandleLine("stop");
        // The depth comes first: nothing deeper than 2 is reported.
        out.Clear();
        session.HandleLine("go depth 2 movetime 60000");
        EXPECT_FALSE(out.WaitFor("bestmove").empty()) << library;
        session.HandleLine("stop");
        EXPECT_EQ(out.Count("info depth 3"), 0) << library;
        // Without this, a search that reported no depth at all would pass the check above.
        EXPECT_GE(out.Count("info depth 2"), 1) << library;
    }
}

// A move time is searched to its end, less a small margin for the answer:
// never stopped early at a share of it.
TEST(UciSessionTest, MoveTimeIsUsedToItsEnd)
{
    using Clock = std::chrono::steady_clock;
    for (const char* library : {QUENDRA13_PATH, QUENDRA121_PATH, SKARROW_ENGINE_PATH}) {
        Transcript out;
        CUciSession session(out.Sink());
        ASSERT_TRUE(session.Load(library)) << library;
        session.HandleLine("position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9");
        // Taken before the go is handed over, so the measured time includes the session's own
        // handling. A steady clock is used because a change of the system time can't distort it.
        const Clock::time_point started = Clock::now();
        session.HandleLine("go movetime 300");
        EXPECT_FALSE(out.WaitFor("bestmove").empty()) << library;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        // Allows the answer to come up to 30 ms before the 300 ms are over.
        EXPECT_GE(took.count(), 270) << library;
        // Generous: a busy machine may answer late, but not a search that
        // ignores its time.
        EXPECT_LT(took.count(), 30000) << library;
    }
}

TEST(UciSessionTest, ProcessQuitsWithZero)
{
    const std::string command = std::string("printf 'uci\\nisready\\nposition startpos\\ngo depth 2\\nquit\\n' | ") +
        ENGINE_UCI_PATH + " " + QUENDRA13_PATH + " > /dev/null";
    // The shell returns the status of the last command in a pipe, here engine-uci. The quit
    // follows directly behind the go, so the process must also end properly with a search possibly
    // still running.
    EXPECT_EQ(std::system(command.c_str()), 0);
    // The main function returns 1 when Load fails, before it reads any input.
    EXPECT_NE(std::system((std::string(ENGINE_UCI_PATH) + " /nonexistent.so > /dev/null").c_str()), 0);
}

} // namespace

namespace {

// Ponder hit while searching, after the search completed and right after the
// "go", and stop while pondering: each ends with one best move.
TEST(UciSessionTest, PonderScript)
{
    Transcript out;
    CUciSession session(out.Sink());
    ASSERT_TRUE(session.Load(QUENDRA13_PATH));
    session.HandleLine("position startpos moves e2e4 e7e5");

    session.HandleLine("go ponder wtime 2000 btime 2000");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The clock times are given, but while pondering no best move may go out before the ponderhit
    // or a stop.
    EXPECT_EQ(out.Count("bestmove"), 0);
    session.HandleLine("ponderhit");
    session.WaitForBestMove();
    EXPECT_EQ(out.Count("bestmove"), 1);

    out.Clear();
    session.HandleLine("go ponder depth 2");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(out.Count("bestmove"), 0); // complete, but waiting for the hit
    session.HandleLine("ponderhit");
    session.WaitForBestMove();
    EXPECT_EQ(out.Count("bestmove"), 1);

    // A hit right behind the "go", before the engine's search has begun.
    for (int i = 0; i < 5; ++i) {
        out.Clear();
        session.HandleLine("go ponder wtime 2000 btime 2000");
        // No pause here, so the hit may arrive before the worker thread has started searching.
        // Which comes first depends on thread timing, hence the repeated rounds.
        session.HandleLine("ponderhit");
        session.WaitForBestMove();
        EXPECT_EQ(out.Count("bestmove"), 1);
    }

    out.Clear();
    // With a minute on each clock the search would not end by itself this soon, so the best move
    // counted below comes from the stop.
    session.HandleLine("go ponder wtime 60000 btime 60000");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    session.HandleLine("stop");
    EXPECT_EQ(out.Count("bestmove"), 1);
    EXPECT_FALSE(session.HandleLine("quit"));
}

} // namespace

namespace {

// A host that answers each best move at once with "isready" and the next
// "go": every go gets exactly one best move, however close the next go
// follows the end of the search before it.
TEST(UciSessionTest, GoRightAfterEachBestMoveIsAnsweredEveryTime)
{
    constexpr int kRounds = 1000;
    const char* const gos[] = {"go depth 0", "go movetime 0", "go nodes 0", "go wtime 0 btime 0 winc 0 binc 0",
                               "go depth 1"};
    for (const char* library : {QUENDRA13_PATH, QUENDRA121_PATH, SKARROW_ENGINE_PATH}) {
        std::mutex mutex;
        std::condition_variable changed;
        int bestMoves = 0;
        // The callback runs on the worker thread too, so the count is kept under the mutex. It
        // captures the three variables above by reference, and they are declared before the
        // session so that they outlive it.
        CUciSession session([&](const std::string& line) {
            if (line.rfind("bestmove", 0) != 0) return;
            std::lock_guard lock(mutex);
            ++bestMoves;
            changed.notify_all();
        });
        ASSERT_TRUE(session.Load(library)) << library;
        session.HandleLine("position startpos moves e2e4 e7e5");
        int lost = 0;
        // Ends at the first unanswered go, so a failure costs one wait of ten seconds and not one
        // for each remaining round.
        for (int round = 0; round < kRounds && lost == 0; ++round) {
            session.HandleLine("isready");
            session.HandleLine(gos[round % std::size(gos)]);
            // Held only to the end of the round. HandleLine must run without this lock, because
            // the output callback takes the same mutex.
            std::unique_lock lock(mutex);
            // Rounds start at 0, so round 0 is answered once the count reaches 1. The lost round
            // is stored one higher, which leaves 0 free to mean that none was lost.
            if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return bestMoves > round; })) lost = round + 1;
        }
        EXPECT_EQ(lost, 0) << library << ": no best move for round " << lost;
        session.HandleLine("stop");
        std::lock_guard lock(mutex);
        // The loop notices only a missing answer; the exact total also catches a go that was
        // answered twice.
        EXPECT_EQ(bestMoves, kRounds) << library;
    }
}

} // namespace

namespace {

// "go mate n" ends by itself with the mating move, from each engine library
// (a mate in two whose only first move is a quiet rook move).
TEST(UciSessionTest, GoMateEndsWithTheMate)
{
    for (const char* library : {QUENDRA13_PATH, QUENDRA121_PATH, SKARROW_ENGINE_PATH}) {
        Transcript out;
        CUciSession session(out.Sink());
        ASSERT_TRUE(session.Load(library)) << library;
        // After a1a6, b7xa6 allows b6b7 mate, and any bishop move allows a6xa7 mate. The a7 pawn
        // can't take on b6, as that would open the file to the rook.
        session.HandleLine("position fen kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1");
        session.HandleLine("go mate 2");
        // Thirteen characters are "bestmove " and a four-letter move, so a ponder move behind it
        // doesn't matter. A timeout gives an empty text, which fails here.
        EXPECT_EQ(out.WaitFor("bestmove").substr(0, 13), "bestmove a1a6") << library;
        // The search is already over, so this stop must not bring out a second best move.
        session.HandleLine("stop");
        EXPECT_EQ(out.Count("bestmove"), 1) << library;
    }
}

} // namespace

namespace {

// A stop from the host that meets the session's own stop of a node limit:
// both wait for the same end of the search, and the next search starts.
TEST(UciSessionTest, HostStopMeetingTheNodeLimitStop)
{
    Transcript out;
    CUciSession session(out.Sink());
    ASSERT_TRUE(session.Load(QUENDRA13_PATH));
    session.HandleLine("position startpos moves e2e4 e7e5");
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        // A single node is used up almost at once, so the session's own stop may be under way when
        // the next line sends the host's. Many rounds are run because the overlap depends on
        // timing.
        session.HandleLine("go nodes 1");
        session.HandleLine("stop");
    }
    session.HandleLine("go depth 1");
    session.WaitForBestMove();
    // Each stopped round owes one answer and the closing depth search one more, so 100 rounds give
    // 101.
    EXPECT_EQ(out.Count("bestmove"), kRounds + 1);
    // Even a search cut off at its first node must name a real move.
    EXPECT_EQ(out.Count("bestmove 0000"), 0);
}

} // namespace

namespace {

// The options as clients know them: the protocol's names for every engine,
// Ponder announced, UCI_SearchMoves left to the protocol's searchmoves, and
// any case taken in setoption.
TEST(UciSessionTest, OptionNamesAsTheProtocolSpellsThem)
{
    // Each announced prefix must occur once and each absent one not at all. The comparison minds
    // the case, so "option name hash" finds an engine's own spelling that slipped through beside
    // "Hash".
    struct Case {
        const char* library;
        std::vector<std::string> announced;
        std::vector<std::string> absent;
    };
    for (const Case& c :
         {Case{SKARROW_ENGINE_PATH,
               {"option name Hash type spin default 1 min 1 max 128", "option name Clear Hash type button",
                "option name MultiPV type spin default 1 min 1 max 8", "option name Ponder type check default false"},
               {"option name hash", "option name multiPV", "option name UCI_SearchMoves", "option name OwnBook"}},
          Case{QUENDRA121_PATH,
               {"option name OwnBook type check default true", "option name Ponder type check default false"},
               {"option name UCI_SearchMoves"}}}) {
        Transcript out;
        CUciSession session(out.Sink());
        ASSERT_TRUE(session.Load(c.library)) << c.library;
        session.HandleLine("uci");
        for (const std::string& line : c.announced)
            EXPECT_EQ(out.Count(line), 1) << c.library << ": " << line;
        for (const std::string& prefix : c.absent)
            EXPECT_EQ(out.Count(prefix), 0) << c.library << ": " << prefix;
        out.Clear();
        for (const char* line :
             {"setoption name HASH value 2", "setoption name multipv value 3", "setoption name Ponder value true",
              "setoption name ponder value false", "setoption name clear hash"})
            session.HandleLine(line);
        // No message means that each name was matched in spite of its case, including the button,
        // which has no value.
        EXPECT_EQ(out.Count("info string"), 0) << c.library;
        // Three lines from either engine, whatever case MultiPV was given in.
        session.HandleLine("position startpos moves e2e4 e7e5");
        session.HandleLine("go depth 3");
        session.WaitForBestMove();
        // The lower-case "multipv" above asked for three lines, so at least three reports are due
        // at depth 3, and the loop below looks for the third by its number.
        EXPECT_GE(out.Count("info depth 3 "), 3) << c.library;
        bool third = false;
        for (const std::string& line : out.Lines())
            third |= line.rfind("info depth 3 ", 0) == 0 && line.find(" multipv 3 pv ") != std::string::npos;
        EXPECT_TRUE(third) << c.library;
    }
}

// "OwnBook" reaches the engine in its own spelling and values; a book move
// goes out with no depth or score of its own.
TEST(UciSessionTest, OwnBookAndBookMoves)
{
    FakeEngineScript fake;
    ASSERT_TRUE(fake.Loaded());
    const auto command = [&](const char* text) { fake.Command(text); };
    command("reset");
    command("option option name ownBook type check default true");
    Transcript out;
    CUciSession session(out.Sink());
    ASSERT_TRUE(session.Load(FAKE_ENGINE_PATH));
    session.HandleLine("uci");
    EXPECT_EQ(out.Count("option name OwnBook type check default true"), 1);
    session.HandleLine("setoption name OwnBook value False");
    const std::string text = fake.Log();
    // The client's "OwnBook" is turned back into the engine's "ownBook", and its "False" into
    // "false".
    EXPECT_NE(text.find("SetOptionW ownBook=false"), std::string::npos) << text;

    out.Clear();
    // The PV at depth 0 stands for a book move. It goes out as an info string, without the score 2
    // and the 20 nodes of the script.
    command("go started|pv 0 1 2 e2e4|depth 0 0 20|best e2e4");
    session.HandleLine("go movetime 2000");
    session.WaitForBestMove();
    const std::vector<std::string> lines = out.Lines();
    // The whole output is compared, so a leftover info line for the depth report would fail the
    // test.
    EXPECT_EQ(lines, (std::vector<std::string>{"info string book move e2e4", "bestmove e2e4"}));
}

// searchmoves keeps every engine to the moves given, and a node limit ends
// the search within a small share past it.
TEST(UciSessionTest, SearchMovesAndNodeLimitPerEngine)
{
    for (const char* library : {QUENDRA13_PATH, QUENDRA121_PATH, SKARROW_ENGINE_PATH}) {
        Transcript out;
        CUciSession session(out.Sink());
        ASSERT_TRUE(session.Load(library)) << library;
        session.HandleLine("position startpos moves e2e4 e7e5");
        // Neither rook pawn move is a likely free choice here, so an engine that ignored the
        // restriction would show it.
        session.HandleLine("go depth 5 searchmoves a2a3 h2h3");
        const std::string best = out.WaitFor("bestmove");
        EXPECT_TRUE(best.rfind("bestmove a2a3", 0) == 0 || best.rfind("bestmove h2h3", 0) == 0)
            << library << ": " << best;
        for (const std::string& line : out.Lines()) {
            // The spaces around "pv" keep this from matching inside "multipv". The move starts
            // four characters on, and lines without a PV are skipped.
            const size_t pv = line.find(" pv ");
            if (line.rfind("info depth", 0) != 0 || pv == std::string::npos) continue;
            const std::string first = line.substr(pv + 4, 4);
            EXPECT_TRUE(first == "a2a3" || first == "h2h3") << library << ": " << line;
        }

        for (const int64_t limit : {int64_t{5000}, int64_t{200000}}) {
            out.Clear();
            session.HandleLine("go nodes " + std::to_string(limit));
            session.WaitForBestMove();
            int64_t nodes = 0;
            for (const std::string& line : out.Lines()) {
                const size_t at = line.find(" nodes ");
                // The number starts seven characters after the match, behind " nodes ", and stoll
                // stops at the first character that is not a digit. The largest count reported is
                // kept.
                if (at != std::string::npos) nodes = std::max<int64_t>(nodes, std::stoll(line.substr(at + 7)));
            }
            EXPECT_GT(nodes, 0) << library;
            // The allowance is a fiftieth of the limit: 5000 may reach 5100, and 200000 may reach
            // 204000. The check above keeps a search without any node report from passing.
            EXPECT_LE(nodes, limit + limit / 50) << library;
        }
    }
}

// A go that a stop overtakes at once answers a move of the engine's own
// choosing: here every engine takes the hanging queen.
TEST(UciSessionTest, GoStoppedAtOnceAnswersTheEnginesChoice)
{
    for (const char* library : {QUENDRA13_PATH, QUENDRA121_PATH, SKARROW_ENGINE_PATH}) {
        Transcript out;
        CUciSession session(out.Sink());
        ASSERT_TRUE(session.Load(library)) << library;
        session.HandleLine("position fen 4k3/pppp4/8/3q4/8/2N5/PPPP4/4K3 w - - 0 1");
        // How far the search gets before the stop differs from run to run, so the pair is repeated
        // to cover several timings.
        for (int round = 0; round < 20; ++round) {
            out.Clear();
            session.HandleLine("go infinite");
            session.HandleLine("stop");
            // The knight takes an undefended queen, so a move picked without any search would
            // hardly match in each round.
            EXPECT_EQ(out.WaitFor("bestmove").substr(0, 13), "bestmove c3d5") << library;
        }
    }
}

} // namespace
