// Every item of the main window's menus, enabled or greyed (and ticked, for
// the items that tick) by its rule, in each state the rules look at: the
// database (none, native, read-only, with deleted games, PGN), the game
// (new, with moves, at its start, in check, mated, loaded from the
// database), the engine, the clipboard, a lesson and the panes on screen.

#include "app/shell/ChessFrame.h"
#include "app/shell/tests/FrameTestServices.h"
#include "app/shell/tests/MenuDialogs.h"

#include "TalvornResources.h"
#include "databases/FileFormats.h"
#include "databases/native/NativeGameDatabase.h"
#include "engineplay/AIKernel.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <wx/menu.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

using namespace talvorn;

namespace {

// What an item shows: greyed or not, and for an item that ticks, whether it
// is ticked.
struct Shown {
    bool enabled = true;
    bool checked = false;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << (shown.enabled ? "enabled" : "greyed") << (shown.checked ? ", ticked" : "");
}

constexpr Shown kGreyed{false, false};
constexpr Shown kTicked{true, true};

// The items as a new program shows them: no database, a new game, no engine
// installed, nothing on the clipboard, no media player, no lesson.
const std::map<unsigned, Shown>& StartingItems()
{
    static const std::map<unsigned, Shown> items = {
        // File
        {ID_NEW_GAME, {}},
        {ID_LOAD_GAME, {}},
        // Offered with a database only; on a read-only one they say why
        // nothing can be written.
        {ID_SAVE_GAME, kGreyed},
        {ID_REPLACE_GAME, kGreyed},
        {ID_SAVE_AS_NEW_GAME, {}},
        {ID_NEW_DATABASE, {}},
        {ID_NEXT_GAME, kGreyed},
        {ID_PREVIOUS_GAME, kGreyed},
        {ID_CHESS_MEDIA, kGreyed},
        {ID_APP_EXIT, {}},
        // Edit
        {ID_GAME_DATA, {}},
        {ID_SETUP_POSITION, {}},
        {ID_SWITCH_OFF_ENGINE, kGreyed},
        {ID_NULL_MOVE, {}},
        {ID_BEGINNING_OF_GAME, kGreyed},
        {ID_END_OF_GAME, kGreyed},
        {ID_COPY_POSITION, {}},
        {ID_EDIT_COPY, {}},
        {ID_PASTE_POSITION, kGreyed},
        {ID_EDIT_PASTE, kGreyed},
        // Tools
        {ID_OPENING_TRAINING, {}},
        {ID_TACTICS_TRAINING, {}},
        {ID_ENDGAME_TRAINING, {}},
        {ID_TRAINING_STATISTICS, {}},
        {ID_ONLINE_DATABASE, {}},
        {ID_ONLINE_BOOK, {}},
        {ID_OPTIONS, {}},
        {ID_CUSTOMIZE, {}},
        // Windows
        {ID_BIG_BOARD, {}},
        {ID_BIG_NOTATION, {}},
        {ID_NOTATION_ENGINE, {}},
        {ID_ENGINE_NOTATION, {}},
        {ID_MEDIA_LAYOUT, kGreyed},
        {ID_BOOK_WINDOW, {}},
        {ID_TEXT_DOCUMENT, {}},
        // Help
        {ID_HELP_CONTENTS, {}},
        {ID_GIVE_HINT, {}},
        {ID_SHOW_THREAT, {}},
        {ID_THREATENED_SQUARES, {}},
        {ID_SINGLE_CLICK, kTicked},
        {ID_ALWAYS_QUEEN, {}},
        {ID_COACH_WATCHING, kTicked},
        {ID_UPDATE_PROGRAM, {}},
        {ID_APP_ABOUT, {}},
    };
    return items;
}

// Each item of the menu and its submenus as a user sees it once the menu
// opened: the frame's opening event, then the toolkit's update of the items.
void ReadOpenedMenu(CChessFrame& frame, wxMenu& menu, std::map<unsigned, Shown>& shown)
{
    talvorn::testing::OpenEveryMenu(frame, menu);
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu())
            ReadOpenedMenu(frame, *item->GetSubMenu(), shown);
        else if (!item->IsSeparator())
            shown[CommandFromWxId(item->GetId())] = {item->IsEnabled(), item->IsCheckable() && item->IsChecked()};
    }
}

class ChessFrameMenuRulesTest : public ::testing::Test, protected talvorn::testing::CFrameTestServices {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_chain.Add(&resources::Talvorn());
        RegisterFileFormats();
        m_folder = std::filesystem::temp_directory_path() / ("talvorn-menu-rules-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        MakeDatabases();
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
        std::filesystem::remove_all(m_folder);
        ClearFileFormats();
    }

    // A PGN file and two native databases of three games, the second with
    // its middle game deleted.
    void MakeDatabases()
    {
        std::ofstream(m_folder / "games.pgn") << "[White \"Tal, M\"]\n[Black \"Smyslov, V\"]\n\n1. e4 e5 *\n\n"
                                              << "[White \"Keres, P\"]\n[Black \"Euwe, M\"]\n\n1. d4 d5 *\n\n"
                                              << "[White \"Euwe, M\"]\n[Black \"Keres, P\"]\n\n1. c4 c5 *\n\n";
        for (const char* name : {"games.krh", "deleted.krh"}) {
            CNativeGameDatabase database;
            database.Open(Path(name), true, false);
            for (const wchar_t* white : {L"Tal, M", L"Keres, P", L"Euwe, M"}) {
                CGame game;
                CGameHeader header;
                header.m_white = white;
                header.m_black = L"Smyslov, V";
                game.SetHeader(header);
                database.AppendGame(game);
            }
            if (std::string(name) == "deleted.krh") database.DeleteGame(1);
        }
    }
    std::wstring Path(const char* name) const { return (m_folder / name).wstring(); }

    // A new frame in place of the one before, and an empty clipboard.
    void ShowFreshFrame()
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
        m_clipboard.OfferFormats(m_clipboard.BeginOwnerChange(), {});
        m_frame = MakeFrame();
        m_frame->SetClientSize(240, 320);
        m_frame->Show();
        talvorn::testing::PumpPending();
    }
    // The database made current, writable or read-only, and with its game
    // `number` loaded unless that is -1. A read-only one comes as from the
    // games list opened on it read-only, as on a file the user may not write.
    void OpenDatabase(const char* name, bool readOnly, int number = -1)
    {
        if (readOnly) {
            talvorn::testing::CScriptedDialogs dialogs;
            dialogs.Expect("the games list on the read-only database", wxID_CANCEL);
            CDatabaseOpenContext context;
            m_frame->Database().ShowDatabaseDialog(OpenGameDatabase(Path(name), context, false, true), nullptr, {});
        } else {
            m_frame->Database().SetCurrentDatabase(Path(name), false);
        }
        ASSERT_NE(m_frame->Database().GetCurrentDatabase(), nullptr);
        ASSERT_EQ(m_frame->Database().GetCurrentDatabase()->IsReadOnly(), readOnly);
        if (number < 0) return;
        m_frame->Database().LoadDatabaseGame(Path(name), number, 0);
        ASSERT_EQ(m_frame->Database().GetGameNumber(), number);
    }
    void Play(std::initializer_list<ChessMove> moves)
    {
        for (const ChessMove& move : moves)
            ASSERT_TRUE(m_frame->GameCommands().EnterMove(move, MoveEntryAction::Ask));
    }
    void SelectEngine()
    {
        m_frame->GetGameController().GetKernel().SelectEngine(L"" FAKE_ENGINE_PATH);
        m_frame->GetGameController().SetEngineOn(true);
    }
    std::map<unsigned, Shown> OpenEveryMenu()
    {
        std::map<unsigned, Shown> shown;
        wxMenuBar* bar = m_frame->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            ReadOpenedMenu(*m_frame, *bar->GetMenu(i), shown);
        return shown;
    }

    CChessFrame* m_frame = nullptr;
    std::filesystem::path m_folder;
};

// Squares as the board numbers them: file * 8 + rank, from a1 = 0.
constexpr int Square(char file, int rank) { return (file - 'a') * 8 + rank - 1; }
ChessMove Move(const char* from, const char* to)
{
    return ChessMove(Square(from[0], from[1] - '0'), Square(to[0], to[1] - '0'));
}

TEST_F(ChessFrameMenuRulesTest, EveryItemOfEveryMenuFollowsItsRuleInEveryState)
{
    struct Case {
        const char* state;
        std::function<void()> setUp;
        // The items that differ from how a new program shows them.
        std::map<unsigned, Shown> differing;
    };
    const std::map<unsigned, Shown> savedAndListed = {{ID_SAVE_GAME, {}},
                                                      {ID_REPLACE_GAME, {}},
                                                      {ID_NEXT_GAME, {}},
                                                      {ID_PREVIOUS_GAME, {}}};
    // The PGN file's games have moves and load at their start.
    std::map<unsigned, Shown> pgnLoaded = savedAndListed;
    pgnLoaded[ID_END_OF_GAME] = {};
    const std::map<unsigned, Shown> lessonPlaying = {
        {ID_NEW_GAME, kGreyed},         {ID_LOAD_GAME, kGreyed},        {ID_NEW_DATABASE, kGreyed},
        {ID_SETUP_POSITION, kGreyed},   {ID_NULL_MOVE, kGreyed},        {ID_PASTE_POSITION, kGreyed},
        {ID_EDIT_PASTE, kGreyed},       {ID_OPENING_TRAINING, kGreyed}, {ID_TACTICS_TRAINING, kGreyed},
        {ID_ENDGAME_TRAINING, kGreyed}, {ID_ONLINE_DATABASE, kGreyed},  {ID_ONLINE_BOOK, kGreyed},
        {ID_NOTATION_ENGINE, kGreyed},  {ID_ENGINE_NOTATION, kGreyed},  {ID_BOOK_WINDOW, kGreyed},
        {ID_GIVE_HINT, kGreyed},        {ID_SHOW_THREAT, kGreyed},      {ID_BEGINNING_OF_GAME, kGreyed}};
    std::map<unsigned, Shown> lessonPlayingLoaded = lessonPlaying;
    lessonPlayingLoaded[ID_SAVE_GAME] = {};
    lessonPlayingLoaded[ID_REPLACE_GAME] = {};
    const Case cases[] = {
        {"a new program", [] {}, {}},
        {"a game with moves, at its end",
         [&] {
             Play({Move("e2", "e4"), Move("e7", "e5")});
         },
         {{ID_BEGINNING_OF_GAME, {}}}},
        {"a game with moves, back at its start",
         [&] {
             Play({Move("e2", "e4"), Move("e7", "e5")});
             m_frame->Commands().ExecuteCommand(ID_BEGINNING_OF_GAME);
         },
         {{ID_END_OF_GAME, {}}}},
        {"the side to move in check",
         [&] {
             Play({Move("e2", "e4"), Move("f7", "f6"), Move("d1", "h5")});
         },
         {{ID_BEGINNING_OF_GAME, {}}, {ID_NULL_MOVE, kGreyed}, {ID_SHOW_THREAT, kGreyed}}},
        {"the side to move mated",
         [&] {
             talvorn::testing::CScriptedDialogs dialogs;
             dialogs.Expect("the announcement", wxID_OK);
             Play({Move("f2", "f3"), Move("e7", "e5"), Move("g2", "g4"), Move("d8", "h4")});
             CMessageQueue::Main().PumpPending();
             talvorn::testing::PumpPending();
             ASSERT_EQ(dialogs.Shown().size(), 1u);
             EXPECT_EQ(dialogs.Shown()[0].m_message, "Mate");
         },
         {{ID_BEGINNING_OF_GAME, {}}, {ID_NULL_MOVE, kGreyed}, {ID_GIVE_HINT, kGreyed}, {ID_SHOW_THREAT, kGreyed}}},
        {"a native database, a new game", [&] { OpenDatabase("games.krh", false); }, {{ID_SAVE_GAME, {}}}},
        {"a native database, its game loaded", [&] { OpenDatabase("games.krh", false, 1); }, savedAndListed},
        {"a native database with a deleted game, its game loaded", [&] { OpenDatabase("deleted.krh", false, 2); },
         savedAndListed},
        {"a read-only native database, a new game", [&] { OpenDatabase("games.krh", true); }, {{ID_SAVE_GAME, {}}}},
        {"a read-only native database, its game loaded", [&] { OpenDatabase("games.krh", true, 0); }, savedAndListed},
        {"a PGN database, its game loaded", [&] { OpenDatabase("games.pgn", false, 2); }, pgnLoaded},
        {"a read-only PGN database, its game loaded", [&] { OpenDatabase("games.pgn", true, 1); }, pgnLoaded},
        {"a game of another database than the current one",
         [&] {
             OpenDatabase("games.krh", false);
             m_frame->Database().LoadDatabaseGame(Path("games.pgn"), 1, 0);
         },
         {{ID_SAVE_GAME, {}}, {ID_END_OF_GAME, {}}}},
        // The engine plays the game: no null move.
        {"an engine, switched on", [&] { SelectEngine(); }, {{ID_SWITCH_OFF_ENGINE, {}}, {ID_NULL_MOVE, kGreyed}}},
        {"an engine, switched off",
         [&] {
             SelectEngine();
             m_frame->Commands().ExecuteCommand(ID_SWITCH_OFF_ENGINE);
         },
         {{ID_SWITCH_OFF_ENGINE, {}}}},
        {"text on the clipboard", [&] { OfferText("1. e4"); }, {{ID_PASTE_POSITION, {}}, {ID_EDIT_PASTE, {}}}},
        // A lesson holds the game it plays: no edits, no walking its moves.
        {"a lesson playing, the game with moves",
         [&] {
             Play({Move("e2", "e4"), Move("e7", "e5")});
             static_cast<IMediaStateListener*>(m_frame)->OnMediaStateChanged(0);
         },
         lessonPlaying},
        // Stepping to another game of the list would take the lesson's game.
        {"a lesson playing, a native database's game loaded",
         [&] {
             OpenDatabase("games.krh", false, 1);
             static_cast<IMediaStateListener*>(m_frame)->OnMediaStateChanged(0);
         },
         lessonPlayingLoaded},
        {"a lesson paused, the game with moves",
         [&] {
             Play({Move("e2", "e4"), Move("e7", "e5")});
             static_cast<IMediaStateListener*>(m_frame)->OnMediaStateChanged(1);
         },
         {{ID_BEGINNING_OF_GAME, {}},
          {ID_OPENING_TRAINING, kGreyed},
          {ID_TACTICS_TRAINING, kGreyed},
          {ID_ENDGAME_TRAINING, kGreyed},
          {ID_ONLINE_DATABASE, kGreyed},
          {ID_ONLINE_BOOK, kGreyed}}},
        {"the book on screen",
         [&] { m_frame->Commands().ExecuteCommand(ID_BOOK_WINDOW); },
         {{ID_BOOK_WINDOW, kTicked}}},
        {"the board's and the coach's options switched over",
         [&] {
             for (unsigned command : {ID_THREATENED_SQUARES, ID_SINGLE_CLICK, ID_ALWAYS_QUEEN, ID_COACH_WATCHING})
                 m_frame->Commands().ExecuteCommand(command);
         },
         {{ID_THREATENED_SQUARES, kTicked},
          {ID_SINGLE_CLICK, {}},
          {ID_ALWAYS_QUEEN, kTicked},
          {ID_COACH_WATCHING, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ShowFreshFrame();
        ASSERT_NO_FATAL_FAILURE(c.setUp());
        const std::map<unsigned, Shown> shown = OpenEveryMenu();
        std::map<unsigned, Shown> expected = StartingItems();
        for (const auto& [command, want] : c.differing)
            expected[command] = want;
        EXPECT_EQ(shown.size(), expected.size()) << "the menus hold other items than the table";
        for (const auto& [command, want] : expected) {
            const auto found = shown.find(command);
            if (found == shown.end())
                ADD_FAILURE() << CommandName(command) << " is in no menu";
            else
                EXPECT_EQ(found->second, want) << CommandName(command);
        }
    }
}

} // namespace
