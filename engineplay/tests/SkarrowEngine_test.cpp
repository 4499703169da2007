// The Skarrow engine library as the host sees it: loaded through
// CEngineLibrary, and its older host interface called directly.
#include "engineplay/EngineLibrary.h"

#include "core/chess/Position.h"
#include "engineplay/EngineChess.h"
#include "engines/common/EngineInterface.h"
#include "engines/skarrow/library/OlderInterface.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace talvorn { }
using namespace talvorn;

namespace {

// The build defines SKARROW_ENGINE_PATH as a narrow string literal. Joined to the empty wide
// literal, the whole becomes wide, as Load wants it; the older-interface tests pass the same macro
// to dlopen as it is.
const std::wstring kEnginePath = L"" SKARROW_ENGINE_PATH;

// A null move gives an empty text, so the tests compare with "" to say that no move came.
// Coordinate text is plain ASCII, so narrowing it character by character loses nothing.
std::string Text(ChessMove move)
{
    std::wstring text;
    if (move != ChessMove()) AppendCoordinateMove(text, move);
    return std::string(text.begin(), text.end());
}

// Gathers what a search reports. The mutex guards all the fields: the test reads them while a
// search may still be reporting. It is not recursive, so a test that holds it must read bestMoves
// directly and not call BestMoveCount, WaitForBestMoves or the fixture's Search.
struct Recorder : IEngineListener {
    std::mutex mutex;
    std::condition_variable changed;
    // This list is never cleared. Its size therefore numbers the answers, and a test waits for its
    // own by asking for one more than it counted before the start.
    std::vector<std::pair<ChessMove, ChessMove>> bestMoves;
    std::vector<int> scores;
    std::vector<ChessMove> lineMoves; // the first move of each line
    int highestLine = 0;
    // -1 stands for no depth report yet, which keeps it apart from a report of 0 nodes.
    int64_t lastNodes = -1;

    void OnDepth(int, int, int64_t nodes, int64_t) override
    {
        std::lock_guard lock(mutex);
        lastNodes = nodes;
    }
    void OnCurrentMove(ChessMove, int, int) override { }
    void OnBestMove(ChessMove best, ChessMove ponder) override
    {
        std::lock_guard lock(mutex);
        bestMoves.emplace_back(best, ponder);
        changed.notify_all();
    }
    void OnPV(const CPosition&, int, int index, int score, int count, const ChessMove* moves) override
    {
        std::lock_guard lock(mutex);
        if (count > 0) lineMoves.push_back(moves[0]);
        highestLine = std::max(highestLine, index);
        if (index == 1) scores.push_back(score);
    }
    // The count is the total since the recorder was made, not the number of new answers. If it is
    // already reached the call returns at once; after the limit it returns false.
    bool WaitForBestMoves(size_t count, std::chrono::milliseconds limit = 20s)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return bestMoves.size() >= count; });
    }
    size_t BestMoveCount()
    {
        std::lock_guard lock(mutex);
        return bestMoves.size();
    }
};

// This uses EXPECT_TRUE because GoogleTest's ASSERT macros need a function returning void. An
// unreadable FEN thus marks the test as failed, but the caller still gets a position.
CPosition FromFen(const wchar_t* fen)
{
    CPosition position;
    EXPECT_TRUE(position.ReadFEN(fen)) << std::string(fen, fen + wcslen(fen));
    return position;
}

// The braces zero every other field, so depth is the one limit the search is given.
EngineGoParams Depth(int depth)
{
    EngineGoParams parameters{};
    parameters.depth = depth;
    return parameters;
}

// Each test loads the library anew and listens through one recorder. Members are destroyed in
// reverse order, the recorder before the library, so TearDown has to detach the recorder and
// unload first; otherwise the library would hold a pointer to a dead listener.
class SkarrowLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load(kEnginePath, true));
        m_library.AddListener(&m_recorder);
    }
    void TearDown() override
    {
        m_library.RemoveListener(&m_recorder);
        m_library.Unload();
    }

    // Runs one search to its end and returns its best and ponder moves. The answers are counted
    // before the start, so with three recorded it waits for the fourth and an older one cannot
    // pass for it. On a timeout the test has already failed; the empty pair only avoids calling
    // back() on an empty vector.
    std::pair<ChessMove, ChessMove> Search(const CPosition& position, const EngineGoParams& parameters)
    {
        const size_t before = m_recorder.BestMoveCount();
        EXPECT_TRUE(m_library.StartPositionSearch(position, parameters));
        EXPECT_TRUE(m_recorder.WaitForBestMoves(before + 1));
        std::lock_guard lock(m_recorder.mutex);
        return m_recorder.bestMoves.empty() ? std::pair<ChessMove, ChessMove>{} : m_recorder.bestMoves.back();
    }

    CEngineLibrary m_library;
    Recorder m_recorder;
};

TEST_F(SkarrowLibraryTest, NameAndOptions)
{
    EXPECT_EQ(m_library.GetName(), L"Skarrow 23.0");
    bool futility = false, contempt = false;
    for (const CEngineOption& option : m_library.GetOptions()) {
        futility = futility || option.m_name == L"Futility Pruning";
        contempt = contempt || option.m_name == L"Contempt";
    }
    EXPECT_TRUE(futility);
    EXPECT_TRUE(contempt);
    // Option names are matched whatever their case: this is the option set as "MultiPV" in the
    // next test. The two Hash values lie outside the range, yet setting them must succeed.
    EXPECT_TRUE(m_library.SetOption(L"MULTIPV", L"2"));
    EXPECT_TRUE(m_library.SetOption(L"Contempt", L"-50"));
    EXPECT_TRUE(m_library.SetOption(L"Hash", L"-1"));
    EXPECT_TRUE(m_library.SetOption(L"Hash", L"100000"));
    // The engine still searches with the clamped hash size, and shows two lines.
    const auto best = Search(FromFen(L"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"), Depth(3));
    // Rd8 is mate on the spot: the black king is shut in by its own pawns on f7, g7 and h7.
    EXPECT_EQ(Text(best.first), "d1d8");
    std::lock_guard lock(m_recorder.mutex);
    // The second line shows that the MultiPV value reached the search and was not merely accepted.
    EXPECT_EQ(m_recorder.highestLine, 2);
}

// The engine pane's Move Selection: the host sees that the engine honours
// the moves to search, and an analysis given them reports no other move.
TEST_F(SkarrowLibraryTest, MovesToSearchKeepTheAnalysisToThem)
{
    EXPECT_TRUE(m_library.SupportsSearchMoves());
    EXPECT_TRUE(m_library.SetOption(L"MultiPV", L"2"));
    const CPosition position = FromFen(L"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    std::vector<ChessMove> selected;
    for (const char* text : {"a2a3", "h2h3"}) {
        std::string_view view(text);
        ChessMove move;
        ASSERT_TRUE(ReadEngineMove(view, move)) << text;
        selected.push_back(move);
    }
    EngineGoParams parameters = Depth(5);
    // SetSearchMoves and FreeSearchMoves go in pairs. The moves are freed only after Search has
    // returned, so the parameters stay whole while the engine is working with them.
    CEngineLibrary::SetSearchMoves(parameters, selected);
    const auto best = Search(position, parameters);
    CEngineLibrary::FreeSearchMoves(parameters);
    EXPECT_TRUE(Text(best.first) == "a2a3" || Text(best.first) == "h2h3") << Text(best.first);
    std::lock_guard lock(m_recorder.mutex);
    // Without this check the loop below would pass on an empty list, having compared nothing.
    ASSERT_FALSE(m_recorder.lineMoves.empty());
    for (ChessMove move : m_recorder.lineMoves)
        EXPECT_TRUE(move == selected[0] || move == selected[1]) << Text(move);
}

TEST_F(SkarrowLibraryTest, MateScoresAndPonderTexts)
{
    // Mate in 3 is reported as 5 plies.
    Search(FromFen(L"1k6/8/8/7Q/4N3/7K/8/8 w - - 0 1"), Depth(6));
    {
        std::lock_guard lock(m_recorder.mutex);
        ASSERT_FALSE(m_recorder.scores.empty());
        // White mates with his third move, and two black replies lie between: 2 * 3 - 1 = 5 plies.
        // The last score is compared, since the shallower depths may not have seen the mate yet.
        EXPECT_EQ(m_recorder.scores.back(), CEngineLibrary::MateScore(5));
        // Scores of the first search must go, or the check for an empty list after the second
        // could be met by them.
        m_recorder.scores.clear();
    }
    // After the first move of that mate the defender is mated in 2: -4 plies.
    Search(FromFen(L"1k6/5Q2/8/8/4N3/7K/8/8 b - - 0 1"), Depth(6));
    {
        std::lock_guard lock(m_recorder.mutex);
        ASSERT_FALSE(m_recorder.scores.empty());
        // Here the defender moves first: two black moves and two white ones make 4 plies, and the
        // minus sign says that the side to move is the one mated.
        EXPECT_EQ(m_recorder.scores.back(), CEngineLibrary::MateScore(-4));
    }
    // A one-move line: the ponder text stays empty.
    const auto best = Search(FromFen(L"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"), Depth(1));
    EXPECT_EQ(Text(best.first), "d1d8");
    EXPECT_EQ(Text(best.second), "");
}

TEST_F(SkarrowLibraryTest, DepthReportsCarryTheNodesSearched)
{
    // A single-line search below depth 6 sends no node report of its own:
    // its lines bring the count.
    Search(FromFen(L"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"), Depth(5));
    std::lock_guard lock(m_recorder.mutex);
    // The initial -1 fails this as well, so the test covers both a report that never came and one
    // without a real count.
    EXPECT_GT(m_recorder.lastNodes, 100);
}

// The first position is stalemate, the second mate. With no move to search the engine could answer
// at once, but an infinite search owes its answer only after a stop, so the count must stand still
// for 100 ms. The answer then is the null move, which Text turns into "".
TEST_F(SkarrowLibraryTest, PositionsWithoutLegalMovesEndOnStop)
{
    for (const wchar_t* fen : {L"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", L"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"}) {
        EngineGoParams infinite{};
        infinite.infinite = 1;
        const size_t before = m_recorder.BestMoveCount();
        ASSERT_TRUE(m_library.StartPositionSearch(FromFen(fen), infinite));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(m_recorder.BestMoveCount(), before);
        EXPECT_TRUE(m_library.StopSearch());
        ASSERT_TRUE(m_recorder.WaitForBestMoves(before + 1));
        std::lock_guard lock(m_recorder.mutex);
        EXPECT_EQ(Text(m_recorder.bestMoves.back().first), "");
    }
}

// The first pass releases the held move by a ponder hit, the second by a stop. Either way exactly
// one more answer is awaited, and it must be the mate d1d8.
TEST_F(SkarrowLibraryTest, PonderSearchHoldsItsMoveUntilPonderHitOrStop)
{
    EngineGoParams ponder{};
    ponder.ponder = 1;
    ponder.depth = 2;
    ponder.whiteTime = ponder.blackTime = 60000;
    size_t before = m_recorder.BestMoveCount();
    for (const bool hit : {true, false}) {
        ASSERT_TRUE(m_library.StartPositionSearch(FromFen(L"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"), ponder));
        // The depth-2 search is long done; its move waits for the host.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(m_recorder.BestMoveCount(), before) << hit;
        if (hit)
            m_library.PonderHit();
        else
            EXPECT_TRUE(m_library.StopSearch());
        ASSERT_TRUE(m_recorder.WaitForBestMoves(before + 1)) << hit;
        std::lock_guard lock(m_recorder.mutex);
        EXPECT_EQ(Text(m_recorder.bestMoves.back().first), "d1d8") << hit;
        // The size is read directly because the lock is already held here; BestMoveCount would
        // lock the same mutex again and hang. The lock ends with the pass, so the next search can
        // report.
        before = m_recorder.bestMoves.size();
    }

    // Stopped during an infinite search: the best move found so far.
    EngineGoParams infinite{};
    infinite.infinite = 1;
    CPosition start;
    start.SetStartPosition();
    // Only the stop ends this search, and the 200 ms give it time to find a move.
    ASSERT_TRUE(m_library.StartPositionSearch(start, infinite));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(m_library.StopSearch());
    ASSERT_TRUE(m_recorder.WaitForBestMoves(before + 1));
    std::lock_guard lock(m_recorder.mutex);
    EXPECT_NE(Text(m_recorder.bestMoves.back().first), "");
}

TEST_F(SkarrowLibraryTest, LongGameIsSearchedInItsRealPosition)
{
    // 600 plies of a random game without captures of kings; every move legal.
    CPosition start;
    start.SetStartPosition();
    CPosition position = start;
    std::vector<ChessMove> moves;
    // The seed is fixed and the standard defines the sequence of mt19937, so each run plays the
    // same game as long as the legal moves come in the same order.
    std::mt19937 random(600);
    while (moves.size() < 600) {
        // No chess position has more than 218 legal moves, so 256 places are enough.
        ChessMove legal[256];
        const int count = CollectLegalMoves(position, legal);
        // The random game ended in mate or stalemate before ply 600. It starts again from the
        // first move, while the generator runs on, so the next attempt takes other moves.
        if (count == 0) {
            position = start;
            moves.clear();
            continue;
        }
        const ChessMove move = legal[random() % count];
        CMoveUndo undo;
        position.MakeMove(move, undo);
        moves.push_back(move);
    }
    const size_t before = m_recorder.BestMoveCount();
    // The start position and the 600 moves are sent, not the final position. The engine has to
    // replay the whole list to search where the host's game really stands.
    ASSERT_TRUE(m_library.StartSearch(start, moves, {}, Depth(1)));
    ASSERT_TRUE(m_recorder.WaitForBestMoves(before + 1));
    std::lock_guard lock(m_recorder.mutex);
    // The host accepts only a move legal in the position it sent.
    EXPECT_NE(Text(m_recorder.bestMoves.back().first), "");
}

// The older host interface, called directly.
class SkarrowOlderInterface : public ::testing::Test {
protected:
    // RTLD_NOW resolves the library's symbols while loading, so one that is lacking shows up here
    // and not in the middle of a test. RTLD_LOCAL keeps its names from serving other libraries.
    void SetUp() override
    {
        m_handle = dlopen(SKARROW_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr);
    }
    void TearDown() override { dlclose(m_handle); }

    // Looks a function up by its exported name. dlsym gives null for an unknown name, so each test
    // asserts its pointers before calling them. The tests' decltype(&Eng1) takes only the type
    // from the header and needs no definition linked in. The pointers are good until TearDown
    // closes the handle.
    template <typename Function>
    Function Bind(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(m_handle, name));
    }

    void* m_handle = nullptr;
};

TEST_F(SkarrowOlderInterface, InitialisationAndHashSizes)
{
    auto eng1 = Bind<decltype(&Eng1)>("Eng1");
    auto eng2 = Bind<decltype(&Eng2)>("Eng2");
    auto eng16 = Bind<decltype(&Eng16)>("Eng16");
    ASSERT_TRUE(eng1 && eng2 && eng16);
    struct Case {
        unsigned kilobytes;
        uint32_t estimate; // ((n + 16) * 32 + n * 48) / 1024 for n entries of each table
    };
    // For 8192 entries the estimate is (8208 * 32 + 8192 * 48) / 1024 = 640, for 1024 entries it
    // is 80, both rounded down. A request of 0 kilobytes still gives tables of 1024 entries.
    for (const Case& c :
         {Case{1024, ((8192 + 16) * 32 + 8192 * 48) / 1024}, Case{0, ((1024 + 16) * 32 + 1024 * 48) / 1024}}) {
        skarrow::EngMemoryRecord memory{};
        ASSERT_EQ(eng1(nullptr, nullptr, nullptr, nullptr, &memory, c.kilobytes), 0);
        EXPECT_EQ(memory.kilobytes, c.estimate);
        // A second call without Eng2 between reports 1 instead of 0. Eng2 at the end of the pass
        // is what lets the next case start with 0 again.
        EXPECT_EQ(eng1(nullptr, nullptr, nullptr, nullptr, &memory, c.kilobytes), 1);
        EXPECT_EQ(eng16(512), 1);
        eng2();
    }
}

TEST_F(SkarrowOlderInterface, Converters)
{
    auto func22 = Bind<decltype(&Func22)>("Func22");
    auto func21 = Bind<decltype(&Func21)>("Func21");
    ASSERT_TRUE(func22 && func21);
    struct Case {
        int score, kind, reported;
    };
    // Mate scores count down from 30000 by plies and are reported in moves: 29999 is 1 ply away,
    // so 1 move; -29998 is 2 plies, so -1; 30000 itself gives 0. An ordinary score such as 120
    // keeps its value and has kind 1.
    for (const Case& c : {Case{29999, 2, 1}, Case{-29998, 2, -1}, Case{30000, 2, 0}, Case{120, 1, 120}}) {
        skarrow::EngMessage message{};
        message.kind = 2;
        message.moveCount = 1;
        // Rank-major squares are rank * 8 + file, from 0: e2 is 1 * 8 + 4 = 12 and e4 is 3 * 8 + 4
        // = 28. The target sits above the six bits of the origin.
        message.moves[0] = static_cast<uint16_t>(12 | (28 << 6)); // e2e4 in rank-major squares
        message.score = static_cast<int16_t>(c.score);
        auto record = std::make_unique<skarrow::EngPvRecord>();
        func22(record.get(), &message);
        EXPECT_EQ(record->presence, 0x10011u);
        EXPECT_EQ(record->scoreKind, c.kind) << c.score;
        EXPECT_EQ(record->score, c.reported) << c.score;
        // The record counts file by file instead: e2 is file 4, rank 1, so 4 * 8 + 1 = 33 where
        // the message had 12.
        EXPECT_EQ(record->pv[0].from, 4 * 8 + 1);
    }
    auto think = std::make_unique<skarrow::EngThinkRecord>();
    think->startFlag = 1;
    think->board[0] = 5;
    think->side = 1;
    think->castling = 15;
    auto message = std::make_unique<skarrow::EngPositionMessage>();
    // The fill byte shows which fields Func21 writes. With startFlag set, the board, side and
    // castling must keep 0xAB although the think record holds other values; only the header gets
    // its size.
    std::memset(message.get(), 0xAB, sizeof(skarrow::EngPositionMessage));
    func21(message.get(), think.get());
    EXPECT_EQ(message->board[0], 0xAB);
    EXPECT_EQ(message->whiteToMove, 0xAB);
    EXPECT_EQ(message->castling, 0xAB);
    EXPECT_EQ(message->header.size, 1148u);
}

TEST_F(SkarrowOlderInterface, OptionsAndDescriptions)
{
    auto eng13 = Bind<decltype(&Eng13)>("Eng13");
    auto eng14 = Bind<decltype(&Eng14)>("Eng14");
    auto describe = Bind<DescribeOptionWFunction>("DescribeOptionW");
    auto setOption = Bind<SetOptionWFunction>("SetOptionW");
    ASSERT_TRUE(eng13 && eng14 && describe && setOption);
    int needed = 0;
    EXPECT_EQ(describe(3, nullptr, 0, &needed), 1);
    // The size asked for with a null buffer includes the terminating zero, hence the + 1.
    EXPECT_EQ(needed, static_cast<int>(std::strlen("option name \"Futility Pruning\" type check default true")) + 1);
    EXPECT_EQ(describe(5, nullptr, 0, &needed), 1); // UCI_SearchMoves
    // Index 6 is past the last option, and the 0 is how a caller finds the end of the list.
    EXPECT_EQ(describe(6, nullptr, 0, &needed), 0);

    // The pointer leads to the library's own table, so the values set below can be read through it
    // without asking again.
    skarrow::EngOptionTable* table = eng13();
    ASSERT_EQ(table->count, 2);
    EXPECT_EQ(setOption(u"Contempt", u"-50"), 1);
    EXPECT_EQ(table->options[1].value, -50);
    EXPECT_EQ(table->options[1].changed, 1);
    EXPECT_EQ(setOption(u"Contempt", u"5000"), 1);
    // A value beyond the range is accepted and cut to the bound, 5000 to 200. An unknown name, as
    // in the next call, is refused with 0.
    EXPECT_EQ(table->options[1].value, 200);
    EXPECT_EQ(setOption(u"Recapture extention", u"0"), 0);
    EXPECT_EQ(setOption(u"futility pruning", u"FALSE"), 1);
    EXPECT_EQ(table->options[0].value, 0);

    // A given table whose option 0 is of another kind copies nothing for it.
    skarrow::EngOption given[2] = {table->options[0], table->options[1]};
    // The value 1 would switch option 0 back on if it were copied. The differing kind must prevent
    // that, while option 1 beside it still takes its 7.
    given[0].kind = 2;
    given[0].value = 1;
    given[1].value = 7;
    skarrow::EngOptionTable other{sizeof(skarrow::EngOptionTable), 0, {0, 0, 0}, 2, given};
    eng14(&other);
    EXPECT_EQ(table->options[0].value, 0);
    EXPECT_EQ(table->options[1].value, 7);
    // The values live in the library, and dlclose need not unmap it, so both options are put back
    // for whatever test runs next in this process.
    setOption(u"Contempt", u"0");
    setOption(u"Futility Pruning", u"true");
}

// The common interface called directly, with the host's callbacks recorded.
struct DirectHost {
    StopEngineFunction stop = nullptr;
    bool stopAtStart = false;
    std::vector<size_t> blocks;
    int lines = 0;
    std::string best;

    // The engine hands back the context pointer from EngineCallbacks unchanged; it is the test's
    // DirectHost, which must outlive every callback.
    static DirectHost& Of(void* context) { return *static_cast<DirectHost*>(context); }
    static void* Allocate(void* context, size_t bytes)
    {
        Of(context).blocks.push_back(bytes);
        return std::malloc(bytes);
    }
    static void Free(void*, void* block) { std::free(block); }
    static void Started(void* context)
    {
        if (Of(context).stopAtStart) Of(context).stop();
    }
    static void Line(void* context, int, int, int, const char*) { ++Of(context).lines; }
    static void Best(void* context, const char* best, const char*) { Of(context).best = best; }
};

TEST_F(SkarrowOlderInterface, HashSizesAreClampedAndStopsReachOnlyARunningSearch)
{
    auto setState = Bind<SetEngineStateAFunction>("SetEngineStateA");
    auto isReady = Bind<IsReadyFunction>("IsReady");
    auto setPosition = Bind<SetPositionAFunction>("SetPositionA");
    auto go = Bind<GoAFunction>("GoA");
    auto setOption = Bind<SetOptionWFunction>("SetOptionW");
    auto quit = Bind<QuitEngineFunction>("QuitEngine");
    DirectHost host;
    host.stop = Bind<StopEngineFunction>("StopEngine");
    ASSERT_TRUE(setState && isReady && setPosition && go && setOption && quit && host.stop);
    EngineCallbacks callbacks{};
    callbacks.size = sizeof(callbacks);
    callbacks.context = &host;
    callbacks.allocateCallback = &DirectHost::Allocate;
    callbacks.freeCallback = &DirectHost::Free;
    callbacks.searchStartedCallback = &DirectHost::Started;
    callbacks.pvScoreCallback = &DirectHost::Line;
    callbacks.pvMateCallback = &DirectHost::Line;
    callbacks.bestMoveCallback = &DirectHost::Best;
    setState(&callbacks);
    ASSERT_EQ(isReady(), 1);

    // Both tables get the same number of entries (48 and 32 bytes, 15 spare
    // for alignment); megabytes outside 1-128 are taken as the nearest bound.
    auto eng16 = Bind<decltype(&Eng16)>("Eng16");
    ASSERT_TRUE(eng16);
    struct HashCase {
        std::function<void()> resize;
        size_t entries;
    };
    const HashCase hashCases[] = {
        {[&] { eng16(1024); }, 8192},
        {[&] { eng16(0); }, 1024},
        {[&] { EXPECT_EQ(setOption(u"Hash", u"-1"), 1); }, 8192},
        {[&] { EXPECT_EQ(setOption(u"Hash", u"0"), 1); }, 8192},
        {[&] { EXPECT_EQ(setOption(u"Hash", u"100000"), 1); }, 1048576},
    };
    // Eng16 counts kilobytes and Hash megabytes, so 1024 and the lower bound of 1 both give 8192
    // entries: blocks of 393231 and 262159 bytes. The list is emptied before each resize, so the
    // comparison sees only its own blocks, the 48-byte table first. Repeating a size allocates
    // again.
    for (const HashCase& c : hashCases) {
        host.blocks.clear();
        c.resize();
        EXPECT_EQ(host.blocks, (std::vector<size_t>{c.entries * 48 + 15, c.entries * 32 + 15})) << c.entries;
    }

    // A stop before the search starts does not cut the next search short.
    setPosition("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "");
    host.stop();
    EngineGoParams depth{};
    depth.depth = 3;
    // The host has no lock, and its fields are read straight after this call: the test relies on
    // GoA having made its callbacks by the time it returns.
    ASSERT_EQ(go(&depth), 1);
    EXPECT_GT(host.lines, 0);
    EXPECT_EQ(host.best, "d1d8");

    // Stopped as it starts, before its first line: a legal move all the same.
    host.stopAtStart = true;
    // The count restarts, so that the 0 expected below speaks of this search alone.
    host.lines = 0;
    ASSERT_EQ(go(&depth), 1);
    EXPECT_EQ(host.lines, 0);
    ChessMove legal[256];
    const int count = CollectLegalMoves(FromFen(L"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"), legal);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || Text(legal[i]) == host.best;
    EXPECT_TRUE(found) << host.best;
    // The engine quits while its callbacks are still in place, so it can give memory back through
    // them. They are withdrawn last, before host goes out of scope.
    quit();
    setState(nullptr);
}

} // namespace
