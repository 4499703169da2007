/*
 * Checks the parts of the program's frame that can run without a window, from parsing the
 * arguments to announcing how a game ended. Several tests are tables of inputs and expected
 * results run through one loop, while others take one object through a sequence of calls, where
 * each step builds on the state left by the one before. The announcer and the activation timer are
 * driven by a local message queue and by recording callbacks, so no test waits for real time to
 * pass.
 */
#include "app/CommandLine.h"
#include "app/FrameModel.h"
#include "app/GameEndAnnouncer.h"
#include "core/pgn/PgnGame.h"
#include "app/HelpTopic.h"
#include "core/chess/Position.h"

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace talvorn;

namespace {

TEST(CommandLine, FlagsAndFiles)
{
    struct Case {
        std::vector<std::wstring> arguments;
        bool update;
        std::wstring file;
    };
    // A dash flag is matched in any case. A slash also begins an absolute path, so anything after
    // it that is not a known flag has to come out as the file name.
    const Case cases[] = {
        {{L"-update"}, true, L""},
        {{L"-UPDATE"}, true, L""},
        {{L"/Update"}, true, L""},
        {{L"/UPDATE"}, false, L"/UPDATE"}, // after "/" only the exact word is a flag
        {{L"/home/a.pgn"}, false, L"/home/a.pgn"},
        {{L"-newgame", L"games.pgn"}, false, L"games.pgn"},
        {{}, false, L""},
    };
    for (const Case& c : cases) {
        // A new object for each row, so no row can see a flag set by an earlier one.
        CChessCommandLineInfo info;
        info.Parse(c.arguments);
        // The label copies wide characters one by one into a narrow string, which works because
        // the arguments are ASCII. The row without arguments has no element 0, hence the test for
        // empty.
        EXPECT_EQ(info.m_update, c.update)
            << (c.arguments.empty() ? "" : std::string(c.arguments[0].begin(), c.arguments[0].end()));
        EXPECT_EQ(info.m_fileName, c.file);
    }
    CChessCommandLineInfo info;
    // One switch for each prefix, all in one call: none may displace another or land in
    // m_unknownOption.
    info.Parse({L"-EngineMatch", L"/NewGame", L"--startup-report"});
    EXPECT_TRUE(info.m_engineMatch && info.m_newGame && info.m_startupReport);
    EXPECT_TRUE(info.m_unknownOption.empty());
}

TEST(CommandLine, OptionsThatAnswerWithoutAWindow)
{
    struct Case {
        std::vector<std::wstring> arguments;
        bool help;
        bool version;
        std::wstring unknown;
        std::wstring file;
    };
    // Only the first unknown option is kept: "--verbose", "-x" reports "--verbose". Unlike
    // "-update", the help switch is case-sensitive, and it does not stop the parsing, so "a.pgn"
    // after "-h" is still taken. A lone "-" is neither an option nor a file name.
    const Case cases[] = {
        {{L"--help"}, true, false, L"", L""},
        {{L"-h", L"a.pgn"}, true, false, L"", L"a.pgn"},
        {{L"--version"}, false, true, L"", L""},
        {{L"--verbose", L"-x"}, false, false, L"--verbose", L""},
        {{L"-Help"}, false, false, L"-Help", L""},
        {{L"--", L"--help", L"-x.pgn"}, false, false, L"", L"-x.pgn"}, // after "--" only file names
        {{L"-", L"b.pgn"}, false, false, L"", L"b.pgn"},
    };
    for (const Case& c : cases) {
        CChessCommandLineInfo info;
        info.Parse(c.arguments);
        // Reads element 0 without a check, so a row added to this table needs at least one
        // argument.
        SCOPED_TRACE(std::string(c.arguments[0].begin(), c.arguments[0].end()));
        EXPECT_EQ(info.m_showHelp, c.help);
        EXPECT_EQ(info.m_showVersion, c.version);
        EXPECT_EQ(info.m_unknownOption, c.unknown);
        EXPECT_EQ(info.m_fileName, c.file);
    }
    const std::string usage = CommandLineUsage();
    for (const char* word : {"--help", "--version", "TALVORN_SCREEN", "TALVORN_XVFB", ".pgn", ".krhtm", ".wma"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(FrameModel, CurrentDatabaseAtStart)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "talvorn-frame-model";
    std::filesystem::create_directories(folder);
    const std::filesystem::path base = folder / "Default.pgn";
    std::ofstream(base) << "[Event \"x\"]\n";
    // Starts with the owner's write bit set, so the check further down can tell that the call
    // cleared it.
    chmod(base.c_str(), 0644);
    CRegistry registry;
    registry.SetString(ProgramRegistryKey(), L"DefaultBase", base.wstring());
    // The test for a database is passed in as a function. Going by the ending alone lets the cases
    // below use paths that this test never creates.
    const auto isDatabase = [](const std::wstring& path) { return path.ends_with(L".pgn"); };

    CSettingsStore settings;
    // With no last database and no file argument, the registry's default is chosen and also
    // remembered under kLastDbKey.
    EXPECT_EQ(ChooseCurrentDatabase(settings, registry, L"", isDatabase), base.wstring());
    EXPECT_EQ(settings.GetString(kLastDbKey), base.wstring());
    struct stat info { };
    ASSERT_EQ(stat(base.c_str(), &info), 0);
    // 0222 masks the write bits of owner, group and others. Mode 0644 would leave 0200 here if
    // nothing had changed it.
    EXPECT_EQ(info.st_mode & 0222, 0u); // made read-only

    // A remembered database wins over the registry's default, which is still set.
    settings.SetString(kLastDbKey, L"/home/last.pgn");
    EXPECT_EQ(ChooseCurrentDatabase(settings, registry, L"", isDatabase), L"/home/last.pgn");
    // A database on the command line drops the last one.
    ChooseCurrentDatabase(settings, registry, L"/home/other.pgn", isDatabase);
    // FindEntry tells a missing key from one stored empty: here the key has to be gone, in the
    // next case it has to exist.
    EXPECT_FALSE(settings.FindEntry(kLastDbKey));
    // Without a default database the key is stored empty.
    CSettingsStore empty;
    EXPECT_EQ(ChooseCurrentDatabase(empty, CRegistry(), L"", isDatabase), L"");
    ASSERT_TRUE(empty.FindEntry(kLastDbKey));
    std::filesystem::remove_all(folder);
}

TEST(FrameModel, LessonLocksAndHelpTopics)
{
    // The lock depends on both state and command: 32777 is locked while playing and free in a
    // pause, 32987 is locked in a pause and free when idle.
    EXPECT_TRUE(IsCommandLockedByLesson(LessonState::Playing, 32777)); // New Game
    EXPECT_TRUE(IsCommandLockedByLesson(LessonState::Playing, 32786)); // Load Game, so no game is replaced
    EXPECT_FALSE(IsCommandLockedByLesson(LessonState::Paused, 32777));
    EXPECT_TRUE(IsCommandLockedByLesson(LessonState::Paused, 32987));
    EXPECT_FALSE(IsCommandLockedByLesson(LessonState::Idle, 32987));

    // For layout 8 the flag picks between the online and the local book.
    EXPECT_STREQ(HelpTopicForLayout(8, true), L"ONLINE_BOOK");
    EXPECT_STREQ(HelpTopicForLayout(8, false), L"BOOK_WIN");
    EXPECT_STREQ(HelpTopicForLayout(4, false), L"MEDIA_WIN");
    EXPECT_STREQ(HelpTopicForLayout(1, false), L"FULL_NOTATION");
    EXPECT_STREQ(HelpTopicForLayout(6, false), L"MAIN_WIN");
    // A null topic opens the contents. The topic travels as the fragment of a file URL, and the
    // program and its argument are separate strings.
    EXPECT_EQ(HelpViewerArguments(L"/opt/t/zn4_ce.htp", nullptr),
              (std::vector<std::string>{"xdg-open", "file:///opt/t/zn4_ce.htp#Main_Contents"}));
}

TEST(FrameModel, TheBoardSideAfterAGameIsSetFollowsItsCause)
{
    // shown: the side at the bottom before; Black to move in every row.
    const struct {
        // Tactics turns to the side to move, so 0 becomes 1. LessonGame gives White whatever was
        // shown or chosen, and LessonHalted keeps what was shown even against the user's choice.
        // Game takes the user's side if there is one and otherwise leaves the board alone.
        GameSetCause cause;
        int shown;
        std::optional<int> user;
        int expected;
    } cases[] = {
        {GameSetCause::Tactics, 0, std::nullopt, 1},
        // A lesson after a Black-to-move problem shows its game from White's side.
        {GameSetCause::LessonGame, 1, 1, 0},
        {GameSetCause::LessonGame, 0, std::nullopt, 0},
        // A lesson ending on White's move does not turn the board to Black.
        {GameSetCause::LessonHalted, 0, 1, 0},
        {GameSetCause::LessonHalted, 1, 0, 1},
        {GameSetCause::Game, 0, 1, 1},
        {GameSetCause::Game, 1, std::nullopt, 1},
        {GameSetCause::Game, 1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardSideAfterGameSet(c.cause, c.shown, 1, c.user), c.expected)
            << static_cast<int>(c.cause) << " shown " << c.shown;
}

TEST(HelpTopics, AnchorsOfTheFileAndTheTopicOpened)
{
    // Anchors come from the name of an A tag or the id of a heading, in either case and with
    // double, single or no quotes. Text between tags, a class value, an href and an attribute
    // merely ending in "id" or similar must not count, nor may an empty name or a tag cut off by
    // the end of the input.
    const std::set<std::wstring> topics =
        ReadHelpTopics("<html><body><a name=\"Main_Contents\"></a><h2 id='MAIN_WIN'>Main</h2>\n"
                       "<A NAME=BOARD_SETTINGS_PAGE>x</A><p class=\"name\">name=\"NOT_A_TOPIC\"</p>"
                       "<a href=\"#MEDIA_WIN\" identity=\"x\">m</a><a name=\"\"></a><a name=\"cut");
    EXPECT_EQ(topics, (std::set<std::wstring>{L"Main_Contents", L"MAIN_WIN", L"BOARD_SETTINGS_PAGE"}));
    // The lookup ignores case but returns the file's own spelling, because URL fragments are
    // case-sensitive. Null, empty and unknown topics fall back to the contents.
    const struct {
        const wchar_t* asked;
        const wchar_t* opened;
    } cases[] = {
        {nullptr, L"Main_Contents"}, {L"", L"Main_Contents"},          {L"BOARD_SETTINGS_PAGE", L"BOARD_SETTINGS_PAGE"},
        {L"main_win", L"MAIN_WIN"},  {L"MEDIA_WIN", L"Main_Contents"}, // a link to it is no anchor
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseHelpTopic(topics, c.asked), c.opened) << (c.asked ? c.asked : L"null");
}

TEST(FrameModel, GameEndAnnouncements)
{
    CGameEndFacts drawn;
    drawn.m_insufficientMaterial = true;
    drawn.m_repetitionCount = 2;
    EXPECT_EQ(GameEndMessage(GameResult::Draw, drawn), 282u); // "Draw", not the repetition
    // Clearing just this flag brings out the repetition message, which shows that 282 above came
    // from the order of the causes and not from too low a count.
    drawn.m_insufficientMaterial = false;
    EXPECT_EQ(GameEndMessage(GameResult::Draw, drawn), 281u);
    CGameEndFacts fifty;
    // Counted in plies: 100 are fifty moves by each side.
    fifty.m_reversiblePlies = 100;
    EXPECT_EQ(GameEndMessage(GameResult::Draw, fifty), 283u);
    CGameEndFacts timeUp;
    timeUp.m_timeUp = true;
    EXPECT_EQ(GameEndMessage(GameResult::WhiteWins, timeUp), 284u);
    timeUp.m_insufficientMaterial = true; // bare kings, one flag fell
    EXPECT_EQ(GameEndMessage(GameResult::Draw, timeUp), 295u);
    // 0 means that there is nothing to announce. The result alone can lead to it, even when the
    // facts name a reason, as here and in the next line.
    EXPECT_EQ(GameEndMessage(GameResultFromNumber(3), timeUp), 0u);
    EXPECT_EQ(GameEndMessage(GameResult::Ongoing, drawn), 0u);

    CPosition mate;
    // White is mated by the queen on h4. Here the facts are worked out from the position instead
    // of being set by hand.
    ASSERT_TRUE(mate.ReadFEN(L"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"));
    EXPECT_EQ(GameEndMessage(GameResult::BlackWins, FactsOfPosition(mate, false)), 279u);
    CPosition stalemate;
    // The black king on h8 is not in check, but queen and king cover g8, g7 and h7. With a queen
    // on the board, lack of material cannot be the reason.
    ASSERT_TRUE(stalemate.ReadFEN(L"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
    EXPECT_EQ(GameEndMessage(GameResult::Draw, FactsOfPosition(stalemate, false)), 280u);
    CPosition bare;
    ASSERT_TRUE(bare.ReadFEN(L"7k/8/6K1/8/8/8/8/8 b - - 0 1"));
    EXPECT_EQ(GameEndMessage(GameResult::Draw, FactsOfPosition(bare, false)), 282u);
}

TEST(FrameModel, AnnouncerPostsAfterTheNotification)
{
    CMessageQueue queue;
    std::vector<uintptr_t> shown;
    // Keeps the wParam of each announcement, which is the message number.
    CMessageTarget frame(queue, [&](CMessage& message) {
        if (message.m_id == WM_FRAME_ANNOUNCE_GAME_END) shown.push_back(message.m_wParam);
    });
    CGameEndAnnouncer announcer(frame.GetHandle());
    // Bare kings that have repeated their places: only "Draw".
    CGame game;
    ASSERT_TRUE(ParsePgnGame(L"[SetUp \"1\"]\n[FEN \"8/8/4k3/8/8/4K3/8/8 w - - 0 1\"]\n\n"
                             L"1. Kd3 Kd6 2. Ke3 Ke6 3. Kd3 Kd6 4. Ke3 Ke6 *\n",
                             &game));
    game.GoToNodeOrdinal(8);
    // Makes sure that the repetition really exists. Without it, the expected 282 would not show
    // that lack of material goes first.
    ASSERT_GT(FactsOfPosition(game.GetCurrentPosition(), false).m_repetitionCount, 1);
    game.AddResultListener(&announcer);
    game.SetResultAndNotify(GameResult::Draw, 0);
    EXPECT_TRUE(shown.empty()); // not inside the game's notification
    queue.PumpPending();
    EXPECT_EQ(shown, (std::vector<uintptr_t>{282}));

    // Switched on again before the queue is pumped, so the result must be dropped when it is set;
    // dropping it on delivery would let 284 through.
    announcer.SetEnabled(false);
    game.SetResultAndNotify(GameResult::WhiteWins, 0);
    announcer.SetEnabled(true);
    // A win without mate is announced only when the clock gave it.
    game.SetResultAndNotify(GameResult::BlackWins, 0);
    queue.PumpPending();
    EXPECT_EQ(shown, (std::vector<uintptr_t>{282}));
    // The second argument, 1, says that the clock decided. The same position then gives 284 for a
    // win and 295 for a draw, although only kings are left.
    game.SetResultAndNotify(GameResult::WhiteWins, 1);
    queue.PumpPending();
    EXPECT_EQ(shown, (std::vector<uintptr_t>{282, 284}));
    game.SetResultAndNotify(GameResult::Draw, 1);
    queue.PumpPending();
    EXPECT_EQ(shown, (std::vector<uintptr_t>{282, 284, 295}));
    // The game was handed the address of a local object, so the two are separated before either is
    // destroyed.
    game.RemoveResultListener(&announcer);
}

TEST(FrameModel, ActivationTimerPausesOnlyAfterAMinuteAway)
{
    std::vector<std::string> calls;
    CActivationTimer timer;
    // Recording the calls in place of real timers makes their exact order testable.
    timer.m_startTimer = [&](unsigned id, unsigned ms) {
        calls.push_back("start " + std::to_string(id) + " " + std::to_string(ms));
    };
    timer.m_killTimer = [&](unsigned id) { calls.push_back("kill " + std::to_string(id)); };

    timer.OnDeactivate(false); // a dialog of our own
    EXPECT_FALSE(timer.IsRunning());
    timer.OnDeactivate(true);
    timer.OnActivate(true); // back in time
    // A tick arriving after the return must not pause anything.
    EXPECT_FALSE(timer.OnTimer(1));
    timer.OnDeactivate(true);
    // Another timer's id is ignored and leaves the minute running, so the tick for id 1 still
    // counts.
    EXPECT_FALSE(timer.OnTimer(2));
    EXPECT_TRUE(timer.OnTimer(1));
    // Two kills stand between the starts, so killing an already stopped timer is allowed. 60000 ms
    // are the minute.
    EXPECT_EQ(calls, (std::vector<std::string>{"start 1 60000", "kill 1", "kill 1", "start 1 60000", "kill 1"}));
}

TEST(FrameModel, ViewsAttachInOrder)
{
    const auto& order = AttachOrder();
    // Stops the test on a wrong size, since front() and order[1] are undefined on a list that is
    // too short.
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(order.front(), L"Board");
    EXPECT_EQ(order[1], L"AI game controller");
    EXPECT_EQ(order.back(), L"ECO status bar");
}

} // namespace
