/*
 * Exercises the frame's database operations without a window, on PGN and .krh files in a fresh
 * temporary folder. A scripted host stands in for the frame window: a test sets its answers, calls
 * an operation on CFrameDatabase, then checks what the host recorded and what a newly opened
 * database reads from the file. Calls run both ways, since the host's confirmation calls back into
 * the frame database to save, so the two are linked before a test body starts. Further tests cover
 * the autosave functions, which work on a folder and a settings store, and the program's open
 * context, which has its own recording dialogs.
 */
#include "app/FrameDatabase.h"
#include "platform/SideFile.h"
#include "app/GameChangeGuard.h"
#include "app/FrameModel.h"
#include "app/ProgramOpenContext.h"
#include "databases/testing/StubGameDatabase.h"
#include "core/pgn/PgnGame.h"
#include "core/tests/SetupPositionCases.h"
#include "core/util/ProgressJob.h"
#include "databases/FileFormats.h"
#include "databases/archive/ArchiveWriter.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace frame_database_test {

using namespace talvorn;
namespace fs = std::filesystem;

namespace {

// The default moves are three half-moves long, and tests count on that: a main line of size 3 and
// a move ordinal of 3 both refer to this text. A failed parse is reported with EXPECT because
// ASSERT needs a function that returns void.
CGame GameOf(const wchar_t* white, const wchar_t* moves = L"1. e4 e5 2. Nf3 *")
{
    CGame game;
    const std::wstring text = std::wstring(L"[White \"") + white + L"\"]\n\n" + moves + L"\n";
    EXPECT_TRUE(ParsePgnGame(text, &game));
    return game;
}

// A database that only records searches: the online database's stand-in.
class CSearchRecorder : public talvorn::testing::CStubGameDatabase {
public:
    // The count lives outside the object. The frame takes ownership of the database and may close
    // it before the test looks, so a counter kept in here could be gone by then.
    explicit CSearchRecorder(std::wstring path, int* searches) : m_path(std::move(path)), m_searches(searches) { }
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask& mask) override
    {
        ++*m_searches;
        m_lastMask = mask;
        // The list is made without any game number, so an online search succeeds and finds
        // nothing.
        return std::make_unique<CGameNumberArray>();
    }
    std::wstring GetPath() override { return m_path; }

    std::wstring m_path;
    int* m_searches;
    CHeaderSearchMask m_lastMask;
};

// Plays the frame window's part. The fields either script an answer (m_answer, m_dialog,
// m_chosenFile, m_canReplace, m_onlineBook) or record what the frame database asked for. Nothing
// is cleared between calls, so a test that counts messages either clears the vectors itself or
// counts on from the earlier ones.
class CScriptedHost : public IFrameDatabaseHost {
public:
    // The empty first game counts as unchanged, so the first game a test loads replaces it without
    // a question.
    CScriptedHost() { m_changes.MarkUnchanged(m_game); }
    bool CanReplaceGame() override { return m_canReplace; }
    // As the frame does: a changed game goes only after the answer.
    bool SetGame(const CGame& game) override
    {
        // Nothing may change before the answer: a refusal returns with the game, its number and
        // the change mark as they were.
        if (!ConfirmReplaceGame()) return false;
        m_game = game;
        ++m_setGames;
        m_changes.MarkUnchanged(m_game);
        // The number is forgotten at each replacement, also when the new game comes from the
        // current database. Code that loads a listed game therefore has to set its number after
        // this call has returned true.
        if (m_frame) m_frame->ForgetGameNumber();
        return true;
    }
    bool ConfirmReplaceGame() override
    {
        // The guard gets the question and the save as callbacks. m_questions thus counts the
        // questions really put, not the calls of this method, which is how the tests tell an
        // unchanged game from a changed one.
        return m_changes.MayReplace(
            m_game,
            [this] {
                ++m_questions;
                return m_answer;
            },
            [this] { return m_frame->SaveChanges(); });
    }
    void OnGameSaved(const std::wstring& said) override
    {
        // Marking the game here is what keeps a saved game from being asked about again at the
        // next replacement.
        m_changes.MarkUnchanged(m_game);
        m_saved.push_back(said);
    }
    void RunBusy(const std::function<void()>& work) override
    {
        // Counted before the work runs, and the work runs at once on the same thread, so its
        // effects are complete when this returns.
        ++m_busy;
        work();
    }
    const CGame& GetGameForWriting() override { return m_game; }
    bool IsOnlineBookCurrent() override { return m_onlineBook; }
    // Runs the test's script on the state the frame lends out. The script may set the game number,
    // change the filter or swap the database, and the frame takes up what it finds there
    // afterwards. With no script set, the dialog counts as opened and closed at once.
    GamesDialogResult RunGamesDialog(CGamesDialogState& state) override
    {
        ++m_dialogs;
        m_dialogDatabase = state.m_database.get();
        return m_dialog ? m_dialog(state) : GamesDialogResult::Closed;
    }
    std::wstring ChooseDatabaseFile(const wchar_t*) override { return m_chosenFile; }
    void ShowError(const std::wstring& message) override { m_errors.push_back(message); }
    void ShowInformation(const std::wstring& message) override { m_informations.push_back(message); }
    void ShowTextDocument(const std::wstring& path) override { m_documents.push_back(path); }
    void ShowTextRecord(int number) override { m_textRecords.push_back(number); }
    // Just the save command's text has its own format here; every other id yields "made %s", which
    // is the text the New Database test looks for.
    std::wstring LoadString(unsigned id) override { return id == kStringSaveGameTo ? L"Save Game->%s" : L"made %s"; }
    CDatabaseOpenContext& OpenContext() override { return m_context; }
    std::unique_ptr<CGameDatabase> MakeOnlineDatabase() override
    {
        // The recorder gets the address of the host's counter, so m_onlineSearches stays readable
        // after the frame has closed the online database.
        return std::make_unique<CSearchRecorder>(L"http://games.example/db", &m_onlineSearches);
    }

    // Set by the fixture's SetUp. The save callback in ConfirmReplaceGame uses it without a check,
    // so it must be set before a changed game is answered with Save.
    CFrameDatabase* m_frame = nullptr;
    CGameChangeGuard m_changes;
    // Discard as the default lets tests that are not about the question replace a changed game
    // freely.
    ReplaceAnswer m_answer = ReplaceAnswer::Discard;
    int m_questions = 0;
    int m_busy = 0;
    // What each save said.
    std::vector<std::wstring> m_saved;
    bool m_canReplace = true;
    bool m_onlineBook = false;
    CGame m_game;
    // Counts completed replacements only: a refused SetGame returns before the increment. Tests
    // compare it before and after a call to show that the game on the board was left alone.
    int m_setGames = 0;
    int m_dialogs = 0;
    int m_onlineSearches = 0;
    CGameDatabase* m_dialogDatabase = nullptr;
    std::function<GamesDialogResult(CGamesDialogState&)> m_dialog;
    std::wstring m_chosenFile;
    std::vector<std::wstring> m_errors, m_informations, m_documents;
    std::vector<int> m_textRecords;
    CDatabaseOpenContext m_context;
};

// Gives each test its own folder, host and frame database. Database files are made under the
// folder, so tests do not see each other's files.
class FrameDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterFileFormats();
        std::string pattern = (fs::temp_directory_path() / "talvorn-framedb-XXXXXX").string();
        // mkdtemp writes the folder's name over the X's in place, hence the writable string.
        // ASSERT ends the setup on failure, so m_folder is not set to a pattern that names no
        // folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The host cannot get this pointer in its constructor, because the frame database is built
        // after it and needs it as an argument.
        m_host.m_frame = &m_frame;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a failed clean-up cannot break off
        // the teardown. The frame may still have a database open here, as members are destroyed
        // after TearDown; POSIX lets open files be removed.
        std::error_code error;
        fs::remove_all(m_folder, error);
    }
    std::wstring PathOf(const std::string& name) const { return Utf8ToWide((m_folder / name).string()); }
    // A database file with games named after their numbers.
    std::wstring MakeDatabase(const std::string& name, int games)
    {
        const std::wstring path = PathOf(name);
        std::unique_ptr<CGameDatabase> database = OpenGameDatabase(path, m_host.m_context, true, false);
        // Game i gets the White name "i", so MakeDatabase(name, 3) holds "0", "1", "2". After
        // games are added, removed or replaced, the names tell which game ended up where.
        for (int i = 0; i < games; ++i)
            database->AppendGame(GameOf(std::to_wstring(i).c_str()));
        return path;
    }
    std::vector<std::wstring> WhitesOf(const std::wstring& path)
    {
        // Opens the file anew and read-only rather than asking the frame, so the names come from
        // what is on the disk and not from what the frame holds in memory.
        std::unique_ptr<CGameDatabase> database = OpenGameDatabase(path, m_host.m_context, false, true);
        std::vector<std::wstring> whites;
        for (int i = 0; i < database->GetGameCount(); ++i) {
            CGameHeader header;
            database->ReadHeader(header, i);
            whites.push_back(header.m_white);
        }
        return whites;
    }

    fs::path m_folder;
    CScriptedHost m_host;
    // Must stay declared after m_host: it is then built with a living host and destroyed before
    // the host is.
    CFrameDatabase m_frame{m_host};
};

// Two paths name the same database when they lead to the same file, however they are spelled:
// through a link or with a "./" in between. Comparing the text alone would fail both.
TEST_F(FrameDatabaseTest, SameDatabasePathByFileIdentity)
{
    const std::wstring path = MakeDatabase("a.pgn", 0);
    fs::create_symlink(m_folder / "a.pgn", m_folder / "link.pgn");
    EXPECT_TRUE(IsSameDatabasePath(path, PathOf("link.pgn")));
    EXPECT_TRUE(IsSameDatabasePath(path, PathOf("./a.pgn")));
    EXPECT_FALSE(IsSameDatabasePath(path, PathOf("A.pgn"))); // another (missing) file here
    EXPECT_FALSE(IsSameDatabasePath(path, L""));
    // A web address has no file to look at, so the texts are compared, and letter case is ignored
    // in the whole of it: "db" and "DB" match as well as the two spellings of the host.
    EXPECT_TRUE(IsSameDatabasePath(L"http://Host/db", L"HTTP://host/DB"));
    EXPECT_FALSE(IsSameDatabasePath(L"http://host/db", path));
}

TEST_F(FrameDatabaseTest, ListedGamesSaveAndReplace)
{
    EXPECT_EQ(m_frame.SaveGameText(), L"Save Game") << "no database: no arrow";
    const std::wstring path = MakeDatabase("games.pgn", 3);
    m_frame.SetCurrentDatabase(path, false);
    EXPECT_FALSE(m_frame.CanStepListedGames()); // no game of it yet
    EXPECT_TRUE(m_frame.CanSaveGame());
    EXPECT_EQ(m_frame.SaveGameText(), L"Save Game->games.pgn");
    // A narrow screen's menu: the extension goes, then the name's middle.
    const auto upTo = [](size_t length) { return [length](std::wstring_view text) { return text.size() <= length; }; };
    // "Save Game->" is 11 characters and "games.pgn" 9, so the full text just fits into 20. At 19
    // the extension goes, leaving 16 characters. At 15 the middle of the name gives way too: 11
    // plus the 4 of "g…es".
    EXPECT_EQ(m_frame.SaveGameText(upTo(20)), L"Save Game->games.pgn");
    EXPECT_EQ(m_frame.SaveGameText(upTo(19)), L"Save Game->games");
    EXPECT_EQ(m_frame.SaveGameText(upTo(15)), L"Save Game->g\u2026es");
    // Nothing fits into 5 characters. The shortest form, 14 characters long, is still returned, so
    // the menu entry is not left without a text.
    EXPECT_EQ(m_frame.SaveGameText(upTo(5)), L"Save Game->g\u2026s");

    // Open game 2 through the dialog, then "Next Game" wraps to game 0.
    m_host.m_dialog = [](CGamesDialogState& state) {
        state.m_gameNumber = 2;
        return GamesDialogResult::Chosen;
    };
    // The script only picks a number; reading the game, handing it to the host and taking over the
    // number are the frame's work after the dialog returns.
    m_frame.ShowDatabaseDialog();
    EXPECT_EQ(m_frame.GetGameNumber(), 2);
    EXPECT_EQ(m_host.m_game.GetHeader().m_white, L"2");
    m_frame.LoadListedGame(+1);
    EXPECT_EQ(m_frame.GetGameNumber(), 0);
    EXPECT_EQ(m_host.m_game.GetHeader().m_white, L"0");
    // Stepping back wraps as well: before game 0 comes game 2, the last of three.
    m_frame.LoadListedGame(-1);
    EXPECT_EQ(m_frame.GetGameNumber(), 2);
    // The lesson lock: the listed games wait.
    m_host.m_canReplace = false;
    m_frame.LoadListedGame(+1);
    EXPECT_EQ(m_frame.GetGameNumber(), 2);
    m_host.m_canReplace = true;

    // "Save Game" twice: two copies, the second one current.
    m_host.m_game = GameOf(L"Saved");
    // Save Game appends and does not write over game 2. The file holds games 0 to 2, so the copies
    // become 3 and 4, and the number moves to the newest copy, which is the one ReplaceGame then
    // writes over.
    m_frame.SaveGame();
    EXPECT_EQ(m_frame.GetGameNumber(), 3);
    m_frame.SaveGame();
    EXPECT_EQ(m_frame.GetGameNumber(), 4);
    m_host.m_game = GameOf(L"replaced");
    ASSERT_TRUE(m_frame.CanReplaceGameInDatabase());
    m_frame.ReplaceGame();
    EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"0", L"1", L"2", L"Saved", L"replaced"}));
    const std::wstring name = fs::path(path).filename().wstring();
    // The messages count from 1 while the numbers in the code count from 0: number 3 is told as
    // game 4. The replacement reports game 5 again, because it wrote over number 4.
    EXPECT_EQ(m_host.m_saved,
              (std::vector<std::wstring>{L"Saved: game 4 of " + name, L"Saved: game 5 of " + name,
                                         L"Saved: game 5 of " + name}));

    // A new game comes from nowhere: "Replace Game" is off, "Save Game" on.
    m_host.SetGame(CGame());
    EXPECT_FALSE(m_frame.CanReplaceGameInDatabase());
    EXPECT_TRUE(m_frame.CanSaveGame());
    EXPECT_FALSE(m_frame.CanStepListedGames());
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(FrameDatabaseTest, AnotherProgramsChangesShowInTheListAndAStaleReplaceIsRefused)
{
    const std::wstring path = MakeDatabase("club.pgn", 3);
    m_frame.SetCurrentDatabase(path, false);
    m_host.m_dialog = [](CGamesDialogState& state) {
        state.m_gameNumber = 1;
        return GamesDialogResult::Chosen;
    };
    m_frame.ShowDatabaseDialog();
    ASSERT_EQ(m_frame.GetGameNumber(), 1);

    // Appended by another program: the list shows the games, and the game
    // loaded before is still the one Replace Game writes over.
    std::ofstream(m_folder / "club.pgn", std::ios::app) << "[White \"Week\"]\n\n1. c4 *\n";
    int listed = -1;
    m_host.m_dialog = [&listed](CGamesDialogState& state) {
        // The count is taken while the dialog runs, so it proves that the list was brought up to
        // date before it was shown and not after.
        listed = state.m_list->GetCount();
        return GamesDialogResult::Closed;
    };
    m_frame.ShowDatabaseDialog();
    EXPECT_EQ(listed, 4);
    m_host.m_game = GameOf(L"edited");
    // Appending leaves the earlier games at their numbers, so number 1 still means the game that
    // was loaded and the replacement may go ahead.
    m_frame.ReplaceGame();
    EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"0", L"edited", L"2", L"Week"}));

    // Replaced by rename (a download): Replace Game is refused with a
    // message, the list shows the new file, Save Game adds to it.
    std::ofstream(m_folder / "download.pgn") << "[White \"New\"]\n\n1. e4 *\n";
    // A rename puts a different file under the old name. Number 1 would now mean another game or
    // none at all, which is why the replacement has to be refused instead of written.
    fs::rename(m_folder / "download.pgn", m_folder / "club.pgn");
    m_host.m_game = GameOf(L"edited again");
    m_frame.ReplaceGame();
    ASSERT_EQ(m_host.m_errors.size(), 1u);
    EXPECT_NE(m_host.m_errors[0].find(L"club.pgn was changed by another program"), std::wstring::npos);
    // The refusal also drops the number, so a second Replace Game cannot write over some game of
    // the new file.
    EXPECT_EQ(m_frame.GetGameNumber(), -1);
    EXPECT_EQ(WhitesOf(path), std::vector<std::wstring>{L"New"});
    m_frame.SaveGame();
    EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"New", L"edited again"}));
    // The new file held one game, so the saved one is number 1 of 2, and the frame's own list
    // agrees with the file.
    EXPECT_EQ(m_frame.GetGameList()->GetCount(), 2);
    EXPECT_EQ(m_frame.GetGameNumber(), 1);

    // Saved after another rename: the game goes into the file that has the
    // name now, and the user learns that the file is another one.
    std::ofstream(m_folder / "download.pgn") << "[White \"Newer\"]\n\n1. e4 *\n";
    fs::rename(m_folder / "download.pgn", m_folder / "club.pgn");
    // No dialog ran between the rename and this call, so the save itself has to notice the change.
    // Unlike a replacement it can go on, since appending does not depend on any old number.
    m_frame.SaveGame();
    EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"Newer", L"edited again"}));
    ASSERT_EQ(m_host.m_informations.size(), 1u);
    EXPECT_NE(m_host.m_informations[0].find(L"the game was added to it as it is now"), std::wstring::npos);
    // Cleared so that the count of one further down means the next message alone.
    m_host.m_informations.clear();

    // Rewritten in place while the game was on the board: the next look at
    // the list reads it again and says so.
    std::ofstream(m_folder / "club.pgn", std::ios::trunc) << "[White \"Other\"]\n\n1. d4 *\n";
    // Opening with trunc keeps the same file on the disk and changes its content. The identity of
    // the file, which differs after a rename, is therefore not enough to notice this change.
    m_frame.LoadListedGame(+1);
    ASSERT_EQ(m_host.m_informations.size(), 1u);
    EXPECT_NE(m_host.m_informations[0].find(L"was changed by another program and has been read again"),
              std::wstring::npos);
    // After the reread no game of the file is known to be the one on the board, so there is
    // nothing for Replace Game to write over.
    EXPECT_FALSE(m_frame.OffersReplaceGame());
}

TEST_F(FrameDatabaseTest, ASaveOnAFullDiskSaysThatNothingWasWritten)
{
    const std::wstring path = MakeDatabase("club.pgn", 2);
    m_frame.SetCurrentDatabase(path, false);
    m_host.m_game = GameOf(L"Saved");
    {
        // Lets 10 bytes through and then fails as a full disk does, so the save breaks off in the
        // middle of the game. The inner block ends the failure before the file is read back.
        ScopedWriteFailure full(10);
        m_frame.SaveGame();
    }
    ASSERT_EQ(m_host.m_errors.size(), 1u);
    EXPECT_EQ(m_host.m_errors[0], path + L": No space left on device\nNothing was written: the file is as it was.");
    // The bytes that did get written must have been taken back; otherwise a piece of a third game
    // would follow the two.
    EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"0", L"1"}));
    // The same save again with room on the disk. It shows that the failure left the frame's open
    // database usable and its idea of the file's end correct.
    m_frame.SaveGame();
    EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"0", L"1", L"Saved"}));
}

TEST_F(FrameDatabaseTest, ARefusedWriteIntoAReadOnlyDatabaseSaysWhy)
{
    const std::wstring path = MakeDatabase("club.pgn", 2);
    m_frame.SetCurrentDatabase(path, false);
    // This form of the call brings its own database, opened read-only. The scripted dialog closes
    // at once, and the database handed in becomes the frame's current one.
    m_frame.ShowDatabaseDialog(OpenGameDatabase(path, m_host.m_context, false, true), nullptr, CHeaderSearchMask());
    ASSERT_TRUE(m_frame.GetCurrentDatabase()->IsReadOnly());
    // Offering and being able are kept apart: the command stays on offer although it cannot work,
    // so that calling it can give the reason.
    EXPECT_TRUE(m_frame.OffersSaveGame());
    EXPECT_FALSE(m_frame.CanSaveGame());
    m_frame.SaveGame();
    EXPECT_EQ(m_host.m_errors, std::vector<std::wstring>{L"club.pgn is read-only: nothing can be written into it."});
    EXPECT_EQ(WhitesOf(path).size(), 2u);
}

// An index that cannot be used (here a link planted under its name): the
// games open from the text and the user is told why, in dbtool's words,
// once per opening: when the file is opened, or, opened at the start as the
// last database, when its games are first shown.
TEST_F(FrameDatabaseTest, AnIndexThatCannotBeUsedIsToldOnceWhenTheDatabaseOpens)
{
    const std::wstring path = MakeDatabase("club.pgn", 2);
    const fs::path index = m_folder / "club.pgi";
    // The index may already exist from making the database, and a link cannot be created under a
    // name that is taken. Removing a file that is not there is no error.
    fs::remove(index);
    // The link's target has a known content, which is compared at the end of the test: a write
    // through the link would show there.
    std::ofstream(m_folder / "elsewhere") << "kept";
    fs::create_symlink(m_folder / "elsewhere", index);
    // The owner named in the message is the effective user, because this process created the link.
    const std::vector<std::wstring> said{index.wstring() +
                                         L" is a symbolic link: a database and the files beside it are never written "
                                         L"through one. Nothing was written into it. The link is the user " +
                                         UserName(::geteuid()) + L"'s, and removing it lets the work go on."};

    m_frame.OpenFile(path);
    EXPECT_EQ(m_host.m_informations, said);
    EXPECT_EQ(m_frame.GetCurrentDatabase()->GetGameCount(), 2);
    m_frame.ShowDatabaseDialog();
    // The dialog now shows the same opened database, and the vector still equals the single
    // message, so nothing was added.
    EXPECT_EQ(m_host.m_informations, said);

    m_host.m_informations.clear();
    CSettingsStore settings;
    // Plays a program restart: the settings of one frame database are loaded by a second one,
    // which opens the last database from them. The message has to wait there until the games are
    // shown.
    m_frame.StoreSettings(settings);
    CFrameDatabase next(m_host);
    next.LoadSettings(settings);
    ASSERT_NE(next.GetCurrentDatabase(), nullptr);
    EXPECT_TRUE(m_host.m_informations.empty());
    next.ShowDatabaseDialog();
    // Shown twice on purpose: the message waiting from the start must come with the first showing
    // and not again with the second.
    next.ShowDatabaseDialog();
    EXPECT_EQ(m_host.m_informations, said);
    std::ifstream kept(m_folder / "elsewhere");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

TEST_F(FrameDatabaseTest, AChangedGameIsAskedForOnceBeforeEveryRouteThatReplacesIt)
{
    const std::wstring path = MakeDatabase("games.pgn", 3);
    m_frame.SetCurrentDatabase(path, false);
    // Loads a game by way of the dialog, replacing whatever script was set before. It goes through
    // the same question as the other routes when the game on the board is changed.
    const auto choose = [this](int number) {
        m_host.m_dialog = [number](CGamesDialogState& state) {
            state.m_gameNumber = number;
            return GamesDialogResult::Chosen;
        };
        m_frame.ShowDatabaseDialog();
    };
    // Changes the site and leaves the White name alone. The names can then still prove which game
    // is which, while the site shows whether a change was written.
    const auto edit = [this](const std::wstring& site) {
        CGameHeader header = m_host.m_game.GetHeader();
        header.m_event.m_site = site;
        m_host.m_game.SetHeader(header);
    };
    const auto siteOfGame1 = [&] {
        CGame saved;
        OpenGameDatabase(path, m_host.m_context, false, true)->ReadGame(saved, 1);
        return saved.GetHeader().m_event.m_site;
    };
    // Starting from game 1, each route ends on a different one: the dialog on 2, Next Game on 2,
    // the link on 0. That is why a White name other than "1" proves the replacement.
    const struct {
        const char* route;
        std::function<void()> replace;
    } routes[] = {
        {"the dialog's chosen game", [&] { choose(2); }},
        {"Next Game", [&] { m_frame.LoadListedGame(+1); }},
        {"a link's game", [&] { m_frame.LoadDatabaseGame(path, 0, 0); }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.route);
        const std::wstring kept = L"kept by " + Utf8ToWide(route.route);
        // Unchanged: replaced without a question.
        choose(1);
        // Reset after game 1 is loaded, so the counts of 1 and 2 below belong to the two calls of
        // the route.
        m_host.m_questions = 0;
        edit(kept);
        // Changed and kept: the game and its number stay.
        m_host.m_answer = ReplaceAnswer::Cancel;
        route.replace();
        EXPECT_EQ(m_host.m_questions, 1);
        // Cancel has to be answered before the frame touches its number; had the number moved on,
        // a later Replace Game would write this game over another one.
        EXPECT_EQ(m_frame.GetGameNumber(), 1);
        EXPECT_EQ(m_host.m_game.GetHeader().m_event.m_site, kept);
        // Saved: written over the game it came from, then replaced; asked once.
        m_host.m_answer = ReplaceAnswer::Save;
        m_host.m_busy = 0;
        route.replace();
        // One question from the cancelled try and one from this. A save that led to a second
        // question would make it 3.
        EXPECT_EQ(m_host.m_questions, 2);
        EXPECT_NE(m_host.m_game.GetHeader().m_white, L"1");
        EXPECT_GE(m_host.m_busy, 2) << "the write and the read under the wait cursor";
        EXPECT_EQ(siteOfGame1(), kept);
        // Discarded: replaced, nothing written.
        choose(1);
        edit(L"dropped");
        m_host.m_answer = ReplaceAnswer::Discard;
        route.replace();
        EXPECT_NE(m_host.m_game.GetHeader().m_event.m_site, L"dropped");
        EXPECT_EQ(siteOfGame1(), kept);
    }
    // Three routes have each saved once and the file still has three games in the old order: the
    // saves wrote over game 1 and appended nothing.
    EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"0", L"1", L"2"}));

    // Reloading the changed game itself reads it as saved.
    choose(1);
    edit(L"again");
    m_host.m_answer = ReplaceAnswer::Save;
    // The save must come before the read. Read first, game 1 would arrive with its old site and
    // the change would vanish from the board.
    choose(1);
    EXPECT_EQ(m_host.m_game.GetHeader().m_event.m_site, L"again");

    // Without a database Save asks for a file; cancelled, the game stays.
    m_frame.SetCurrentDatabase(L"", false);
    edit(L"elsewhere");
    // An empty path is what the host returns when the file choice is cancelled. The save then did
    // not happen, so the replacement is refused and the changed game remains.
    m_host.m_chosenFile.clear();
    EXPECT_FALSE(m_host.SetGame(CGame()));
    EXPECT_EQ(m_host.m_game.GetHeader().m_event.m_site, L"elsewhere");
    m_host.m_chosenFile = PathOf("new.pgn");
    EXPECT_TRUE(m_host.SetGame(CGame()));
    // The White name "1" shows that the old game was written and not the empty one that replaced
    // it.
    EXPECT_EQ(WhitesOf(m_host.m_chosenFile), (std::vector<std::wstring>{L"1"}));
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(FrameDatabaseTest, SaveAsIntoTheOpenFileThenSaveKeepsBothGames)
{
    // Both kinds of file run through the same steps, since the result must not depend on how a
    // format appends its games.
    for (const char* name : {"own.pgn", "own.krh"}) {
        SCOPED_TRACE(name);
        const std::wstring path = MakeDatabase(name, 1);
        m_frame.SetCurrentDatabase(path, false);
        m_host.m_dialog = [](CGamesDialogState& state) {
            state.m_gameNumber = 0;
            return GamesDialogResult::Chosen;
        };
        m_frame.ShowDatabaseDialog();
        ASSERT_EQ(m_frame.GetGameNumber(), 0);
        m_host.m_game = GameOf(L"Copy");
        m_host.m_chosenFile = path;
        m_frame.SaveAsNewGame();
        // Save As puts the copy at number 1 and leaves the frame's own number at 0: the game on
        // the board still counts as the one that was loaded.
        EXPECT_EQ(m_frame.GetGameNumber(), 0);
        m_host.m_game = GameOf(L"Saved");
        m_frame.SaveGame();
        // The next save must know of the copy made in the same file. With a count from before it,
        // the game would be taken for number 1, the place the copy has.
        EXPECT_EQ(m_frame.GetGameNumber(), 2);
        EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"0", L"Copy", L"Saved"}));

        // Into another file: made there, the current database stays.
        m_host.m_chosenFile = PathOf(std::string("other-") + name);
        // The chosen file does not exist yet, so this makes it and writes the one game into it.
        m_frame.SaveAsNewGame();
        EXPECT_EQ(WhitesOf(m_host.m_chosenFile), (std::vector<std::wstring>{L"Saved"}));
        EXPECT_TRUE(IsSameDatabasePath(m_frame.GetCurrentDatabase()->GetPath(), path));
        EXPECT_TRUE(m_host.m_errors.empty());
    }
}

TEST_F(FrameDatabaseTest, EverySaveIntoANativeDatabaseNamesTheTagsItCannotKeepInOneMessage)
{
    // Event, Date, White, Black and Result have a place in the native format; Opening and
    // Termination do not. The messages must name those two and no tag that was kept.
    const wchar_t* const online = L"[Event \"Rated Blitz game\"]\n[Date \"2026.12.01\"]\n[White \"clubplayer\"]\n"
                                  L"[Black \"Rival\"]\n[Result \"1-0\"]\n[Opening \"King's Pawn Game\"]\n"
                                  L"[Termination \"Normal\"]\n\n1. e4 e5 1-0\n";
    for (const char* name : {"club.krh", "club.pgn"}) {
        SCOPED_TRACE(name);
        const bool native = std::string(name).ends_with(".krh");
        const std::wstring path = MakeDatabase(name, 0);
        m_frame.SetCurrentDatabase(path, false);
        m_host.m_informations.clear();
        ASSERT_TRUE(ParsePgnGame(online, &m_host.m_game));
        // Save Game, Replace Game, and Save As into another file of the kind.
        m_frame.SaveGame();
        m_frame.ReplaceGame();
        m_host.m_chosenFile = PathOf(std::string("other-") + name);
        m_frame.SaveAsNewGame();
        // Three saves give three messages for .krh. A PGN file keeps any tag as text, so there the
        // count is 0 and the loop below has nothing to check.
        ASSERT_EQ(m_host.m_informations.size(), native ? 3u : 0u);
        for (const std::wstring& message : m_host.m_informations) {
            EXPECT_NE(message.find(L"Opening, Termination"), std::wstring::npos) << WideToUtf8(message);
            EXPECT_EQ(message.find(L"Event"), std::wstring::npos) << WideToUtf8(message);
        }
        // One game only: Replace Game wrote over the game Save Game had added, and Save As went
        // into the other file.
        EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"clubplayer"}));
        EXPECT_TRUE(m_host.m_errors.empty());
    }
}

// A pasted game with letters an old single-byte PGN file lacks: the save
// rewrites the file in UTF-8 and says so once; a second name of the file
// refuses it with one error; a native database names the comment letters it
// writes in Latin letters in its one box.
TEST_F(FrameDatabaseTest, ASaveKeepsEveryLetterOrSaysInOneMessageWhatItDid)
{
    // Mixes Cyrillic, Czech, Polish and Turkish letters, which Windows-1252 cannot all hold, with
    // the "ü" that it can.
    const wchar_t* const pasted = L"[White \"Непомнящий, Ян\"]\n[Black \"Müller\"]\n[Result \"*\"]\n\n"
                                  L"1. e4 {Přehlédl jsem Kd8; Łódź; Ayşe; Жук} e5 *\n";
    const std::wstring archive = PathOf("archive.pgn");
    // The byte FC is "ü" in Windows-1252 and is not valid as UTF-8, so the file is recognizably
    // not UTF-8. Binary mode writes the bytes as they stand.
    std::ofstream(fs::path(archive), std::ios::binary) << "[White \"M\xFCller\"]\n[Result \"*\"]\n\n1. d4 *\n\n";
    const std::wstring linked = PathOf("linked.pgn");
    // Copied while the file still has its old encoding, since the first case rewrites archive.pgn.
    // The copy then gets a second name; a new file put in the place of one name would leave the
    // other with the old games.
    fs::copy_file(fs::path(archive), fs::path(linked));
    fs::create_hard_link(fs::path(linked), fs::path(PathOf("second.pgn")));
    struct Case {
        std::wstring path;
        const wchar_t* said; // in the one message, information or error
        bool saved;
    };
    const Case cases[] = {
        {archive,
         L"The game was saved into archive.pgn. Its games were stored in the Western European code page (Windows-1252)",
         true},
        {linked, L"it has another name (a hard link)", false},
        {MakeDatabase("club.krh", 0), L"\"Жук\" as \"Zhuk\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        m_frame.SetCurrentDatabase(c.path, false);
        m_host.m_informations.clear();
        m_host.m_errors.clear();
        ASSERT_TRUE(ParsePgnGame(pasted, &m_host.m_game));
        m_frame.SaveGame();
        // Picks the list in which the message is expected. The sum checked next rules out that
        // something was said in the other list too.
        const std::vector<std::wstring>& said = c.saved ? m_host.m_informations : m_host.m_errors;
        ASSERT_EQ(m_host.m_informations.size() + m_host.m_errors.size(), 1u);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.said), std::wstring::npos) << WideToUtf8(said[0]);
        const std::vector<std::wstring> whites = WhitesOf(c.path);
        // Only the rewritten file ends with the name in Cyrillic letters. The linked file got no
        // game, and the native one holds the name in Latin letters.
        EXPECT_EQ(whites.back() == L"Непомнящий, Ян", c.path == archive);
        // In the two PGN files the first game is the old one, and its "ü" must be read correctly
        // both from the old encoding and after the rewrite to UTF-8. The native database was
        // empty, so its first game is the saved one.
        EXPECT_EQ(whites.front(), c.path.ends_with(L"krh") ? L"Nepomnyashchiy, Yan" : L"Müller");
    }
}

TEST_F(FrameDatabaseTest, NewDatabaseKeepsStateOnTheSamePathOnly)
{
    const std::wstring path = MakeDatabase("same.pgn", 2);
    m_frame.SetCurrentDatabase(path, false);
    m_host.m_dialog = [](CGamesDialogState& state) {
        state.m_gameNumber = 1;
        // The dialog works on the state's filter, and the frame takes the change over when the
        // dialog returns.
        state.m_filter.m_white = L"kept";
        return GamesDialogResult::Chosen;
    };
    m_frame.ShowDatabaseDialog();
    m_host.m_chosenFile = path;
    // Choosing the file that is already current opens it as it is. Number and filter still fit its
    // games, so both are kept.
    m_frame.NewDatabase();
    EXPECT_EQ(m_frame.GetGameNumber(), 1);
    EXPECT_EQ(m_frame.GetFilter().m_white, L"kept");
    EXPECT_TRUE(m_host.m_informations.empty()); // it existed

    m_host.m_chosenFile = PathOf("fresh.pgn");
    m_frame.NewDatabase();
    EXPECT_EQ(m_frame.GetGameNumber(), -1);
    // A filter and a number from another file would mean nothing in the new one, so both start
    // afresh.
    EXPECT_EQ(m_frame.GetFilter().m_white, L"");
    EXPECT_EQ(m_host.m_informations, (std::vector<std::wstring>{L"made " + m_host.m_chosenFile}));
    EXPECT_EQ(m_frame.GetCurrentDatabase()->GetGameCount(), 0);
}

// New Database and Save As New Game into a new file, in each format, with
// the disk full at each of their writes: either the database is made (an
// empty PGN file is a whole database) with the game saved into it, or the
// failure is told and no file of the new name is left; the database that was
// open stays open.
TEST_F(FrameDatabaseTest, AnOperationThatFailsToMakeADatabaseLeavesNoFileBehind)
{
    const std::wstring open = MakeDatabase("open.pgn", 1);
    m_host.m_game = GameOf(L"Saved");
    // Lists every file whose name is the stem followed by a dot. It thus finds an index or other
    // file beside the database too, not just the one with the chosen extension.
    const auto familyOf = [this](const std::string& stem) {
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
            if (entry.path().filename().string().starts_with(stem + ".")) files.push_back(entry.path().filename());
        return files;
    };
    const struct {
        const char* name;
        std::function<void(CFrameDatabase&)> run;
        std::vector<std::wstring> whites; // of the new database when it is made
    } operations[] = {
        {"New Database", [](CFrameDatabase& frame) { frame.NewDatabase(); }, {}},
        {"Save As New Game", [](CFrameDatabase& frame) { frame.SaveAsNewGame(); }, {L"Saved"}},
    };
    for (const auto& operation : operations) {
        for (const char* extension : {"pgn", "krh"}) {
            SCOPED_TRACE(std::string(operation.name) + " ." + extension);
            // Where the operation can be cut: after each of its writes.
            std::vector<uint64_t> boundaries{0};
            {
                m_host.m_chosenFile = PathOf(std::string("counted.") + extension);
                // A run that is never cut, only measured: it records how many bytes had been
                // written after each write. These numbers are read while the object still exists.
                ScopedWriteFailure counting(ScopedWriteFailure::kNever);
                operation.run(m_frame);
                const std::vector<uint64_t> writes = counting.WriteBoundaries();
                boundaries.insert(boundaries.end(), writes.begin(), writes.end());
            }
            for (const std::string& file : familyOf("counted"))
                fs::remove(m_folder / file);
            // Each limit lets a whole number of writes succeed and makes the next one fail. With
            // the last boundary everything fits, so the case of a database that was made is
            // covered as well.
            for (const uint64_t allowed : boundaries) {
                SCOPED_TRACE(::testing::Message() << allowed << " bytes written");
                // A successful run before this one has made the new database current. Setting the
                // open one again gives each run the same start, which the check of the current
                // path needs.
                m_frame.SetCurrentDatabase(open, false);
                m_host.m_errors.clear();
                m_host.m_informations.clear();
                m_host.m_chosenFile = PathOf(std::string("newdb.") + extension);
                {
                    ScopedWriteFailure full(allowed);
                    operation.run(m_frame);
                }
                // Both outcomes are allowed, but no mixture: without an error the file must be
                // complete, and with one it must be gone.
                if (m_host.m_errors.empty()) {
                    EXPECT_EQ(WhitesOf(m_host.m_chosenFile), operation.whites);
                } else {
                    EXPECT_EQ(m_host.m_errors.size(), 1u);
                    EXPECT_NE(m_host.m_errors[0].find(L"No space left on device"), std::wstring::npos);
                    EXPECT_EQ(familyOf("newdb"), std::vector<std::string>{});
                    EXPECT_EQ(m_frame.GetCurrentDatabase()->GetPath(), open);
                }
                // Cleared after every run, whatever its outcome, because a file left over would
                // turn the next run into opening an existing database.
                for (const std::string& file : familyOf("newdb"))
                    fs::remove(m_folder / file);
            }
        }
    }
}

// Goes through what the frame does with the lent database after each result: chosen, closed on the
// same file, closed on another one, and failed.
TEST_F(FrameDatabaseTest, DialogResults)
{
    const std::wstring first = MakeDatabase("first.pgn", 2);
    const std::wstring second = MakeDatabase("second.pgn", 1);
    m_frame.SetCurrentDatabase(first, false);
    m_host.m_dialog = [](CGamesDialogState& state) {
        state.m_gameNumber = 1;
        return GamesDialogResult::Chosen;
    };
    m_frame.ShowDatabaseDialog();
    ASSERT_EQ(m_frame.GetGameNumber(), 1);

    // Closed on the same database: the number stays; on another: -1.
    m_host.m_dialog = [](CGamesDialogState&) { return GamesDialogResult::Closed; };
    m_frame.ShowDatabaseDialog();
    EXPECT_EQ(m_frame.GetGameNumber(), 1);
    m_host.m_dialog = [&](CGamesDialogState& state) {
        // The list was made from the database about to be replaced, so it is dropped first.
        state.m_list.reset();
        state.m_database = OpenGameDatabase(second, m_host.m_context, false, false);
        return GamesDialogResult::Closed;
    };
    m_frame.ShowDatabaseDialog();
    EXPECT_EQ(m_frame.GetGameNumber(), -1);
    EXPECT_TRUE(IsSameDatabasePath(m_frame.GetCurrentDatabase()->GetPath(), second));
    // The dialog handed back a database without a list; the frame has made one for it.
    EXPECT_EQ(m_frame.GetGameList()->GetCount(), 1);

    // A dialog that cannot run takes the lent database with it.
    m_host.m_dialog = [](CGamesDialogState&) { return GamesDialogResult::Failed; };
    m_frame.ShowDatabaseDialog();
    // The database went into the dialog's state and did not come back. List and number must go
    // with it, or they would refer to a database that is no longer open.
    EXPECT_EQ(m_frame.GetCurrentDatabase(), nullptr);
    EXPECT_EQ(m_frame.GetGameList(), nullptr);
    EXPECT_EQ(m_frame.GetGameNumber(), -1);
}

// Games removed in the dialog renumber the later ones: the game number
// follows, so Replace Game writes over the game that was loaded.
TEST_F(FrameDatabaseTest, ReplaceGameAfterTheDialogRemovedGames)
{
    const std::wstring path = MakeDatabase("games.pgn", 5);
    m_frame.SetCurrentDatabase(path, false);
    m_host.m_dialog = [](CGamesDialogState& state) {
        state.m_gameNumber = 3;
        return GamesDialogResult::Chosen;
    };
    m_frame.ShowDatabaseDialog();
    ASSERT_EQ(m_frame.GetGameNumber(), 3);

    // Delete Game on the PGN file takes game 1 out.
    m_host.m_dialog = [](CGamesDialogState& state) {
        EXPECT_NE(state.m_notifier, nullptr);
        // The file is changed first and the frame told afterwards. The last argument says that the
        // game is really gone and the later ones move up; false, used further down, means that it
        // was only marked.
        state.m_database->DeleteGame(1);
        state.m_notifier->GameDeleted(*state.m_database, 1, true);
        return GamesDialogResult::Closed;
    };
    m_frame.ShowDatabaseDialog();
    // One game before it was taken out, so 3 becomes 2. With the old number, Replace Game would
    // have written over the game named "4".
    EXPECT_EQ(m_frame.GetGameNumber(), 2);
    m_host.m_game = GameOf(L"replaced");
    m_frame.ReplaceGame();
    EXPECT_EQ(WhitesOf(path), (std::vector<std::wstring>{L"0", L"2", L"replaced", L"4"}));

    // A compaction that removes games before it and a marked game: the
    // number moves down by those before it; another database's removals
    // and a mark only do nothing.
    CDatabaseNotifier& notifier = m_frame.GetDatabaseNotifier();
    m_host.m_dialog = [&](CGamesDialogState& state) {
        CSearchRecorder other(PathOf("other.pgn"), &m_host.m_onlineSearches);
        notifier.GamesRemoved(other, {0});
        state.m_notifier->GameDeleted(*state.m_database, 0, false);
        // The loaded game has number 2. Games 0 and 1 lie before it and 3 after it, so it moves
        // down by two to 0. Only the notification is sent; the file itself is not changed here.
        state.m_notifier->GamesRemoved(*state.m_database, {0, 1, 3});
        return GamesDialogResult::Closed;
    };
    m_frame.ShowDatabaseDialog();
    EXPECT_EQ(m_frame.GetGameNumber(), 0);
    m_host.m_dialog = [](CGamesDialogState& state) {
        state.m_notifier->GamesRemoved(*state.m_database, {0});
        return GamesDialogResult::Closed;
    };
    m_frame.ShowDatabaseDialog();
    // The game on the board stays, but it has no place in the file any more, so the number is -1
    // and Replace Game is off.
    EXPECT_EQ(m_frame.GetGameNumber(), -1) << "its own game was removed";
    EXPECT_FALSE(m_frame.CanReplaceGameInDatabase());
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(FrameDatabaseTest, LoadingAGameOfAnotherDatabase)
{
    const std::wstring current = MakeDatabase("current.pgn", 2);
    const std::wstring other = MakeDatabase("other.pgn", 3);
    m_frame.SetCurrentDatabase(current, false);
    m_host.m_dialog = [](CGamesDialogState& state) {
        state.m_gameNumber = 1;
        return GamesDialogResult::Chosen;
    };
    m_frame.ShowDatabaseDialog();

    // Game 2 is loaded with the board after its third half-move. The other file is opened just for
    // the read: the current database stays, and the number is -1 because the game is not one of
    // its own.
    m_frame.LoadDatabaseGame(other, 2, 3);
    EXPECT_EQ(m_host.m_game.GetHeader().m_white, L"2");
    EXPECT_EQ(m_host.m_game.GetCurrentNodeOrdinal(), 3);
    EXPECT_EQ(m_frame.GetGameNumber(), -1);
    EXPECT_TRUE(IsSameDatabasePath(m_frame.GetCurrentDatabase()->GetPath(), current));

    m_frame.LoadDatabaseGame(current, 0, 99); // the ordinal lies beyond the game
    // The same call on the current database does set the number, since the game is in the frame's
    // own list. An ordinal that does not exist leaves the game at its start and gives no error.
    EXPECT_EQ(m_frame.GetGameNumber(), 0);
    EXPECT_EQ(m_host.m_game.GetCurrentNodeOrdinal(), 0);

    // A link to a missing file makes nothing and says so; the game stays.
    const int before = m_host.m_setGames;
    m_frame.LoadDatabaseGame(PathOf("missing.pgn"), 0, 0);
    // Opening a file can also create it, so it is checked that following a link does not.
    EXPECT_FALSE(fs::exists(m_folder / "missing.pgn"));
    EXPECT_EQ(m_host.m_errors.size(), 1u);
    EXPECT_EQ(m_host.m_setGames, before);
    EXPECT_EQ(m_frame.GetGameNumber(), 0);

    // The last game loads; one beyond it is named as the games list numbers it.
    m_frame.LoadDatabaseGame(other, 2, 0);
    EXPECT_EQ(m_host.m_game.GetHeader().m_white, L"2");
    const int loaded = m_host.m_setGames;
    m_frame.LoadDatabaseGame(other, 3, 0);
    ASSERT_EQ(m_host.m_errors.size(), 2u);
    // Asked for was number 3, counted from 0, which the user knows as game 4. A file of 3 games
    // ends at number 2.
    EXPECT_EQ(m_host.m_errors[1], L"other.pgn holds 3 games: there is no game 4.");
    EXPECT_EQ(m_host.m_setGames, loaded);

    // The lesson lock: nothing.
    m_host.m_canReplace = false;
    m_frame.LoadDatabaseGame(other, 1, 0);
    EXPECT_EQ(m_host.m_setGames, loaded);
}

TEST_F(FrameDatabaseTest, DamagedGameLoadsUpToItsUnreadableMoveAndSaysWhich)
{
    const std::wstring path = PathOf("damaged.pgn");
    std::ofstream(WideToUtf8(path)) << "[White \"Whole\"]\n\n1. e4 e5 *\n\n"
                                       "[White \"Cut\"]\n\n1. d4 d5 2. c4 Qz9 3. Nc3 *\n";
    m_frame.SetCurrentDatabase(path, false);
    // The whole game is loaded first, so the single error counted after the loop must come from
    // the second one.
    for (const int number : {0, 1}) {
        m_host.m_dialog = [number](CGamesDialogState& state) {
            state.m_gameNumber = number;
            return GamesDialogResult::Chosen;
        };
        m_frame.ShowDatabaseDialog();
    }
    EXPECT_EQ(m_host.m_game.GetHeader().m_white, L"Cut");
    // The readable half-moves are d4, d5 and c4. "Qz9" is Black's second move, hence "2..." in the
    // message, and the Nc3 after it is dropped as well, since it would follow from an unknown
    // position.
    EXPECT_EQ(m_host.m_game.GetMainLine().GetSize(), 3);
    EXPECT_EQ(m_frame.GetGameNumber(), 1);
    ASSERT_EQ(m_host.m_errors.size(), 1u);
    EXPECT_EQ(m_host.m_errors[0],
              L"Game 2 of damaged.pgn: move 2... \"Qz9\" could not be read. The game is loaded "
              L"up to that move.");

    // A document link to it says the same.
    m_frame.LoadDatabaseGame(path, 1, 0);
    ASSERT_EQ(m_host.m_errors.size(), 2u);
    EXPECT_EQ(m_host.m_errors[1], m_host.m_errors[0]);
}

TEST_F(FrameDatabaseTest, AGameWhoseFenTagCannotAriseIsRefusedWithItsReasonAndTheGameStays)
{
    const std::wstring path = PathOf("setups.pgn");
    {
        std::ofstream file(WideToUtf8(path));
        // Writes one game for each case in the table's order, so that the loop below can load case
        // n as game n.
        for (const auto& c : talvorn::testing::kSetupPositionCases)
            file << "[SetUp \"1\"]\n[FEN \"" << WideToUtf8(c.fen) << "\"]\n\n*\n\n";
    }
    int number = 0;
    for (const auto& c : talvorn::testing::kSetupPositionCases) {
        SCOPED_TRACE(WideToUtf8(c.fen));
        m_host.m_game = CGame();
        // Plays e2-e4, files and ranks counting from 0. The one move marks the game on the board:
        // a main line of size 1 afterwards shows that it was not replaced.
        m_host.m_game.EnterMove(ChessMove(SquareOf(4, 1), SquareOf(4, 3)));
        m_host.m_errors.clear();
        // The index is raised after its use, so from here on number is the game number as the
        // message counts it, from 1.
        m_frame.LoadDatabaseGame(path, number++, 0);
        // An empty problem text marks a position that is accepted. Its result is compared with the
        // table's FEN as taken, which can differ from the one in the file.
        if (*c.problem) {
            ASSERT_EQ(m_host.m_errors.size(), 1u);
            EXPECT_EQ(m_host.m_errors[0],
                      L"Game " + std::to_wstring(number) + L" of setups.pgn: The position is illegal: " + c.problem +
                          L".");
            EXPECT_EQ(m_host.m_game.GetMainLine().GetSize(), 1) << "the current game stays";
        } else {
            EXPECT_TRUE(m_host.m_errors.empty());
            EXPECT_EQ(m_host.m_game.GetStartPosition().WriteFEN(), c.taken);
        }
    }
}

TEST_F(FrameDatabaseTest, FailuresShowTheirMessageAndKeepTheState)
{
    const std::wstring path = MakeDatabase("kept.pgn", 1);
    m_frame.SetCurrentDatabase(path, false);
    // A folder has a name that looks like a database, so the opening cannot be refused by the
    // extension but has to fail on the file itself.
    fs::create_directory(m_folder / "folder.pgn");
    m_frame.OpenDatabaseFile(PathOf("folder.pgn"));
    m_frame.OpenDatabaseFile(PathOf("absent.pgn"));
    EXPECT_EQ(m_host.m_errors.size(), 2u);
    EXPECT_EQ(m_host.m_dialogs, 0);
    EXPECT_TRUE(IsSameDatabasePath(m_frame.GetCurrentDatabase()->GetPath(), path));
    // Different from the calls above: a last database that cannot be opened leaves the frame
    // without any, and the result is false.
    EXPECT_FALSE(m_frame.OpenLastDatabase(PathOf("absent.pgn")));
    EXPECT_EQ(m_frame.GetCurrentDatabase(), nullptr);
}

TEST_F(FrameDatabaseTest, ProtectedContainerOpensWithItsPasswordAndCancelSaysNothing)
{
    const std::string pgn = "[White \"Inside\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n";
    CArchiveWriter writer;
    writer.AddEntry("games.pgn", ArchiveBytes(pgn.begin(), pgn.end()), 2);
    const ArchiveBytes bytes = CArchiveWriter::Encipher(writer.Build(), L"Kasparov1985");
    // Written with an explicit length in binary mode, because the enciphered bytes may contain
    // zeros and line ends.
    std::ofstream(m_folder / "safe.krz", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::wstring path = PathOf("safe.krz");
    std::optional<std::wstring> answer;
    // The lambda holds the answer by reference, so the assignments further down change what the
    // next question gets. The empty optional at the start means that the question was cancelled.
    m_host.m_context.askPassword = [&](const std::wstring&) { return answer; };

    // Cancelled: nothing opens and nothing is said.
    m_frame.OpenFile(path);
    EXPECT_TRUE(m_host.m_errors.empty());
    EXPECT_EQ(m_host.m_dialogs, 0);
    EXPECT_EQ(m_frame.GetCurrentDatabase(), nullptr);

    answer = L"wrong";
    m_frame.OpenFile(path);
    EXPECT_EQ(m_host.m_errors, std::vector<std::wstring>{L"Wrong Password"});
    EXPECT_EQ(m_host.m_dialogs, 0);

    answer = L"Kasparov1985";
    // The extraction's progress cancelled: nothing opens and nothing is said.
    m_host.m_context.runWithProgress = [](const std::function<void(CProgressSink&)>& work) {
        CProgressJob job;
        // Cancelled before the work starts, so the result does not depend on how fast the
        // extraction is.
        job.Cancel();
        job.Run(work);
    };
    m_frame.OpenFile(path);
    // Still the one error from the wrong password: a cancelled extraction adds none.
    EXPECT_EQ(m_host.m_errors.size(), 1u);
    EXPECT_EQ(m_host.m_dialogs, 0);
    EXPECT_FALSE(fs::exists(m_folder / "games.pgn"));
    m_host.m_context.runWithProgress = nullptr;

    m_frame.OpenFile(path);
    EXPECT_EQ(m_host.m_errors.size(), 1u);
    EXPECT_EQ(m_host.m_dialogs, 1);
    // The current database is the extracted PGN file beside the container, not the container
    // itself.
    EXPECT_TRUE(IsSameDatabasePath(m_frame.GetCurrentDatabase()->GetPath(), PathOf("games.pgn")));
    EXPECT_EQ(WhitesOf(PathOf("games.pgn")), std::vector<std::wstring>{L"Inside"});
}

TEST_F(FrameDatabaseTest, OpenFileByKind)
{
    const std::wstring path = MakeDatabase("opened.pgn", 1);
    // None of the files named in this part exists. The kind is decided by the name alone, without
    // regard to letter case, and the document is simply handed to the host.
    m_frame.OpenFile(PathOf("lesson.KRHTM"));
    EXPECT_EQ(m_host.m_documents, (std::vector<std::wstring>{PathOf("lesson.KRHTM")}));
    // What the program cannot open is said, never passed over.
    for (const char* name : {"notes.txt", "Openings.vtg", "games.kra", "README"}) {
        m_host.m_errors.clear();
        m_frame.OpenFile(PathOf(name));
        EXPECT_EQ(m_host.m_errors,
                  std::vector<std::wstring>{PathOf(name) + L": the program cannot open files of this kind"});
    }
    EXPECT_EQ(m_host.m_dialogs, 0);
    m_host.m_errors.clear();
    m_host.m_canReplace = false;
    // While the game may not be replaced, opening a file does nothing at all: no dialog, and no
    // error either, as the last line of the test confirms.
    m_frame.OpenFile(path);
    EXPECT_EQ(m_host.m_dialogs, 0);
    m_host.m_canReplace = true;
    m_frame.OpenFile(path);
    EXPECT_EQ(m_host.m_dialogs, 1);
    EXPECT_TRUE(IsSameDatabasePath(m_frame.GetCurrentDatabase()->GetPath(), path));
    // The extension in any letter case, as a file manager hands it over; the
    // index's name opens the PGN file beside it.
    const std::wstring capitals = MakeDatabase("CAPITALS.PGN", 1);
    m_frame.OpenFile(capitals);
    EXPECT_EQ(m_host.m_dialogs, 2);
    EXPECT_TRUE(IsSameDatabasePath(m_frame.GetCurrentDatabase()->GetPath(), capitals));
    m_frame.OpenFile(PathOf("opened.pgi"));
    EXPECT_EQ(m_host.m_dialogs, 3);
    EXPECT_TRUE(IsSameDatabasePath(m_frame.GetCurrentDatabase()->GetPath(), path));
    EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(FrameDatabaseTest, LookupSearchesTheOnlineDatabaseWhileTheOnlineBookShows)
{
    const std::wstring local = MakeDatabase("local.pgn", 1);
    m_frame.SetCurrentDatabase(local, false);
    CPosition position;
    position.SetStartPosition();
    m_host.m_onlineBook = true;
    m_host.m_dialog = [](CGamesDialogState& state) {
        // The cast succeeds only for the database made by MakeOnlineDatabase, so it proves that
        // the online database and not the local one was lent to the dialog.
        const auto* online = dynamic_cast<CSearchRecorder*>(state.m_database.get());
        EXPECT_NE(online, nullptr);
        if (online != nullptr) {
            EXPECT_TRUE(online->m_lastMask.m_positionSearch);
            EXPECT_EQ(online->m_lastMask.m_ratingMin, 2300);
        }
        return GamesDialogResult::Closed;
    };
    // The rating and the position become one search mask: position search switched on and a lowest
    // rating of 2300, both checked in the script above.
    m_frame.OnLookupPosition(2300, position);
    EXPECT_EQ(m_host.m_onlineSearches, 1);
    // The dialog's database became the frame's: the local one is closed.
    EXPECT_EQ(m_frame.GetCurrentDatabase()->GetPath(), L"http://games.example/db");

    // With the local book: the current database is searched.
    m_frame.SetCurrentDatabase(local, false);
    m_host.m_onlineBook = false;
    m_host.m_dialog = [](CGamesDialogState& state) {
        EXPECT_EQ(state.m_list->GetCount(), 1); // the start position is in the game
        EXPECT_TRUE(state.m_filter.m_positionSearch);
        EXPECT_EQ(state.m_filter.m_ratingMin, 0);
        return GamesDialogResult::Closed;
    };
    m_frame.OnLookupPosition(0, position);
    // The online count has not moved, so the second search stayed with the local database.
    EXPECT_EQ(m_host.m_onlineSearches, 1);
    EXPECT_EQ(m_host.m_dialogs, 2);
}

TEST_F(FrameDatabaseTest, SettingsRoundTrip)
{
    const std::wstring path = MakeDatabase("last.pgn", 1);
    m_frame.SetCurrentDatabase(path, false);
    m_frame.GetFilter().m_white = L"Smith";
    CSettingsStore settings;
    m_frame.StoreSettings(settings);
    EXPECT_EQ(settings.GetString(kLastDbKey), path);

    CFrameDatabase restored(m_host);
    restored.LoadSettings(settings);
    ASSERT_NE(restored.GetCurrentDatabase(), nullptr);
    EXPECT_EQ(restored.GetFilter().m_white, L"Smith");
    // The filter's text comes back but is not switched on, so a restart does not hide games.
    EXPECT_FALSE(restored.GetFilter().m_enabled);
}

TEST_F(FrameDatabaseTest, AutosaveWholeAndAtItsMove)
{
    const std::wstring folder = Utf8ToWide(m_folder.string());
    CSettingsStore settings;
    CGame game = GameOf(L"backup");
    // Leaves the board two half-moves into the game; this place is to be found again from the
    // settings.
    game.GoToNodeOrdinal(2);
    SaveAutosave(game, settings, folder);
    EXPECT_EQ(settings.GetInt(kMoveIndexKey, -1), 2);

    // A writer killed mid-write leaves its temporary file; the backup stays
    // whole and the next save removes it.
    const fs::path leftOver = m_folder / "autosave.pgn.tmp999999.1";
    std::ofstream(leftOver) << "[White \"half";
    CGame loaded;
    LoadAutosave(loaded, settings, folder);
    EXPECT_EQ(loaded.GetHeader().m_white, L"backup");
    EXPECT_EQ(loaded.GetCurrentNodeOrdinal(), 2);
    SaveAutosave(game, settings, folder);
    EXPECT_FALSE(fs::exists(leftOver));

    // A stored move beyond the game (the settings' of a backup without the
    // program's line): loaded without moving there.
    std::ofstream(m_folder / "autosave.pgn", std::ios::trunc) << WideToUtf8(WritePgnGame(game));
    // The game has three half-moves, so 40 names no place in it. The game must load all the same
    // and stand at its start.
    settings.SetInt(kMoveIndexKey, 40);
    CGame far;
    LoadAutosave(far, settings, folder);
    EXPECT_EQ(far.GetHeader().m_white, L"backup");
    EXPECT_EQ(far.GetCurrentNodeOrdinal(), 0);

    // A damaged backup leaves the start position.
    std::ofstream(m_folder / "autosave.pgn", std::ios::trunc) << "\x01\x02 not a game {";
    CGame damaged;
    LoadAutosave(damaged, settings, folder);
    // The damaged text must not leave half a game behind: the main line is empty.
    EXPECT_EQ(damaged.GetMainLine().GetSize(), 0);
}

// The backup's own line keeps the move, the unsaved changes and the database
// game the game is, and wins over the settings (written at other times); the
// file stays a PGN file another reader takes (the line is a PGN escape line).
// A line damaged or of another program is passed over.
TEST_F(FrameDatabaseTest, TheBackupsLineKeepsTheMoveTheChangesAndTheDatabaseGame)
{
    const std::wstring folder = Utf8ToWide(m_folder.string());
    CGame game = GameOf(L"backup");
    game.GoToNodeOrdinal(3);
    CBackupFacts facts;
    facts.m_moveOrdinal = 3;
    facts.m_changed = true;
    // The values are awkward on purpose. The path contains spaces and a "1-0" that reads like a
    // PGN result, and the number has its highest bit set, so it would not fit into a signed 64-bit
    // integer.
    facts.m_origin = CGameOrigin{L"/home/me/my games/club 1-0.pgn", 41, 0xfedcba9876543210ull};
    CSettingsStore settings;
    SaveAutosave(game, facts, settings, folder);
    EXPECT_EQ(settings.GetInt(kMoveIndexKey, -1), 3);
    EXPECT_EQ(settings.GetInt(kGameChangedKey, -1), 1);

    // Makes the settings contradict the backup's line, so that the facts read back can only come
    // from the line.
    settings.SetInt(kMoveIndexKey, 1);
    settings.SetInt(kGameChangedKey, 0);
    CGame loaded;
    EXPECT_EQ(LoadAutosave(loaded, settings, folder), facts);
    EXPECT_EQ(loaded.GetHeader().m_white, L"backup");
    EXPECT_EQ(loaded.GetCurrentNodeOrdinal(), 3);

    // Another reader sees one game, the backup's.
    {
        CDatabaseOpenContext context;
        auto database = OpenGameDatabase(folder + L"/autosave.pgn", context, false, true);
        ASSERT_EQ(database->GetGameCount(), 1);
        CGame read;
        database->ReadGame(read, 0);
        EXPECT_EQ(read.GetHeader().m_white, L"backup");
        EXPECT_EQ(read.GetMainLine().GetSize(), 3);
    }

    // Each line stands before the same game. An unknown key is passed over, and the database path
    // runs to the end of the line, so "/a b" keeps its space. An origin needs all its parts; if
    // one is unusable, the whole origin is dropped while the other facts remain.
    const struct {
        const char* line;
        CBackupFacts facts;
    } lines[] = {
        {"%backup move=2 changed=0\n", {2, false, std::nullopt}},
        {"%backup move=2 changed=1 future=x game=7 header=00000000000000ff database=/a b\n",
         {2, true, CGameOrigin{L"/a b", 7, 0xff}}},
        // An origin without its fingerprint, a number out of range.
        {"%backup move=1 game=7 database=/a\n", {1, false, std::nullopt}},
        {"%backup move=99999999999 changed=1 game=-3 header=ff database=/a\n", {0, true, std::nullopt}},
        {"% another program's note\n", {5, false, std::nullopt}},
    };
    // Shows when the settings count. The line of another program gives no facts, so move 5 comes
    // from here. The backup's own line with a move too large gives 0 instead and does not fall
    // back to 5.
    settings.SetInt(kMoveIndexKey, 5);
    for (const auto& c : lines) {
        SCOPED_TRACE(c.line);
        std::ofstream(m_folder / "autosave.pgn", std::ios::trunc) << c.line << WideToUtf8(WritePgnGame(game));
        CGame again;
        EXPECT_EQ(LoadAutosave(again, settings, folder), c.facts);
        EXPECT_EQ(again.GetHeader().m_white, L"backup");
    }
}

// The backup holds one game: at most kMaxAutosaveBytes are read, up to the
// first NUL byte, and only from a regular file (a FIFO would block, a device
// never end). Each problem is named in one line; the writer refuses every
// target but a regular file, and writes through a link to one.
TEST_F(FrameDatabaseTest, AutosaveReadsOneGameOnlyFromARegularFileAndSaysWhatWasWrong)
{
    const std::wstring folder = Utf8ToWide(m_folder.string());
    const fs::path backup = m_folder / "autosave.pgn";
    const std::string game = "[White \"backup\"]\n\n1. e4 e5 *\n";
    // Writes the bytes unchanged and replaces the old content. A std::string carries its length,
    // so the zeros of the cases below are written too.
    const auto put = [&](const std::string& bytes) { std::ofstream(backup, std::ios::binary) << bytes; };
    const fs::path elsewhere = m_folder / "elsewhere.pgn";
    const struct {
        const char* name;
        std::function<bool()> make; // false: cannot be made here
        const wchar_t* white;       // the game restored, or none
        const wchar_t* notice;      // the line's start after "The backup autosave.pgn", or none
    } cases[] = {
        {"a game",
         [&] {
             put(game);
             return true;
         },
         L"backup", nullptr},
        {"a game and a 1 GB hole",
         [&] {
             put(game);
             // Enlarging the file fills it with zeros that file systems with sparse files do not
             // store. A reader that took the whole file would need 1 GB; one that stops at the
             // first zero needs the game alone.
             fs::resize_file(backup, uint64_t{1} << 30);
             return true;
         },
         L"backup", L" is damaged after its game"},
        {"a game and zeros",
         [&] {
             put(game + std::string(1 << 20, '\0'));
             return true;
         },
         L"backup", L" is damaged after its game"},
        {"a game and more text than a game holds",
         [&] {
             // Contains no zero byte, so nothing but the size limit can end the reading. The file
             // is longer than the limit by the length of the game.
             put(game + std::string(kMaxAutosaveBytes, ' '));
             return true;
         },
         L"backup", L" is damaged after its game"},
        {"no game",
         [&] {
             put("\x01\x02 not a game {");
             return true;
         },
         nullptr, L" holds no readable game"},
        {"nothing", [&] { return true; }, nullptr, nullptr},
        {"a link to a game",
         [&] {
             std::ofstream(elsewhere, std::ios::binary) << game;
             fs::create_symlink(elsewhere, backup);
             return true;
         },
         L"backup", nullptr},
        {"a FIFO", [&] { return ::mkfifo(backup.c_str(), 0600) == 0; }, nullptr, L" is not a regular file"},
        {"a folder", [&] { return fs::create_directory(backup); }, nullptr, L" is not a regular file"},
        {"a device", [&] { return ::mknod(backup.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0; }, nullptr,
         L" is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The backup may be a folder, hence remove_all. For a link it removes the link and not its
        // target, so the target is removed on its own.
        fs::remove_all(backup);
        fs::remove(elsewhere);
        if (!c.make()) continue; // a device needs privileges
        // Looks at the link itself and does not follow it, so that the check after the save can
        // tell whether the link is still one.
        const fs::file_type type = fs::symlink_status(backup).type();
        CSettingsStore settings;
        CGame loaded;
        std::wstring notice;
        LoadAutosave(loaded, settings, folder, &notice);
        EXPECT_EQ(loaded.GetHeader().m_white, c.white ? c.white : L"");
        const std::wstring expected = c.notice ? std::wstring(L"The backup autosave.pgn") + c.notice : L"";
        // Only the start of the line is compared. With nothing expected this compares two empty
        // texts and always holds, which is why the next check asks separately whether there was a
        // notice.
        EXPECT_EQ(notice.substr(0, expected.size()), expected);
        EXPECT_EQ(notice.empty(), expected.empty());

        // The next save: a regular file (or a link to one) is replaced, all
        // else stays as it is.
        SaveAutosave(GameOf(L"saved"), settings, folder);
        // Where there was no backup the save makes a regular file; in every other case the kind of
        // entry must not change. A FIFO, folder or device is thus neither replaced nor removed.
        EXPECT_EQ(fs::symlink_status(backup).type(), type == fs::file_type::not_found ? fs::file_type::regular : type);
        // Keeping the link is not enough: the new game must have arrived in the file it leads to.
        if (type == fs::file_type::symlink) {
            std::ifstream written(elsewhere, std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(written), {}};
            EXPECT_NE(text.find("saved"), std::string::npos);
        }
    }
}

// Gives fixed answers and records what was asked, so the test can see that the context's callbacks
// hand paths and answers on unchanged.
class CRecordingOpenDialogs : public IOpenContextDialogs {
public:
    std::optional<std::wstring> AskPassword(const std::wstring& path) override
    {
        m_asked.push_back(path);
        return L"secret";
    }
    bool AskYesNo(const std::wstring& question) override
    {
        m_asked.push_back(question);
        return false;
    }
    void RunWithProgress(const std::function<void(CProgressSink&)>& work) override
    {
        ++m_progressRuns;
        // The work gets a sink that ignores what it is told. It lives on the stack, so it can be
        // used only until this call returns.
        CCountingSink sink;
        work(sink);
    }
    struct CCountingSink : CProgressSink {
        void SetRange(int64_t) override { }
        bool SetPos(int64_t) override { return true; }
        void Finish() override { }
    };
    std::vector<std::wstring> m_asked;
    int m_progressRuns = 0;
};

TEST(ProgramOpenContext, DialogsAndSizeLimit)
{
    CRecordingOpenDialogs dialogs;
    CSettingsStore settings;
    settings.SetInt(L"Archive:SizeLimitMB", 3);
    // The callbacks are made from the dialogs object, which therefore has to outlive the context.
    // The last argument is the question's format, with the path in place of %s.
    CDatabaseOpenContext context = MakeProgramOpenContext(dialogs, settings, L"Replace %s?");
    EXPECT_EQ(context.askPassword(L"/a/b.krz"), L"secret");
    // The dialogs say no, and that must come through as no, or a file would be overwritten against
    // the answer.
    EXPECT_FALSE(context.confirmOverwrite(L"/a/c.pgn"));
    bool ran = false;
    context.runWithProgress([&](CProgressSink&) { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialogs.m_progressRuns, 1);
    EXPECT_EQ(dialogs.m_asked, (std::vector<std::wstring>{L"/a/b.krz", L"Replace /a/c.pgn?"}));
    // The setting is in megabytes and the limit in bytes: 3 shifted left by 20 is 3,145,728.
    EXPECT_EQ(context.archiveSizeLimit, uint64_t{3} << 20);
}

} // namespace

} // namespace frame_database_test
