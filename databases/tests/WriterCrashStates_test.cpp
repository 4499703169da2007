// Every write the program reports as done, in either format, against a
// power cut at any point: each writer's file calls are recorded and turned
// into every state the folder may be left in (unflushed writes and name
// operations lost or landing out of order, see CrashStates.h). Each state
// opens, to read and to write, as the database before the write or after
// it, by its count, its export, a player search and a position search.

#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"
#include "databases/pgn/PgnGameDatabase.h"

#include "core/pgn/PgnGame.h"
#include "databases/HeaderSearchMask.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/tests/CrashStates.h"

#include "databases/tests/NativeTestSupport.h"
#include "databases/tests/PositionIndexTestSupport.h"
#include "databases/tests/WriterTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace talvorn::writer_crash_states_test {

using namespace nativetest;
using namespace positiontest;
using testsupport::CCrashStates;
using testsupport::FolderFiles;
namespace fs = std::filesystem;

namespace {

// The old games are numbers 0 to 11, so this constant is also the index of the first new game;
// games 12 to 15 are the ones the writers bring in.
constexpr int kOldGames = 12;

enum class Format { Native, Pgn };

// Random games; "Dorn, Jonas" plays three of the old ones, and the new ones
// bring new players and a new event.
std::vector<CGame> AllGames()
{
    std::vector<CGame> games = RandomGames(kOldGames + 4, 23);
    for (int i = 0; i < static_cast<int>(games.size()); ++i) {
        CGameHeader header = games[static_cast<size_t>(i)].GetHeader();
        // The remainder test picks games 1, 5, 9 and 13 for Dorn; the last of these is a new one.
        // The others share three names, so game 2 is by "Player2, A".
        header.m_white = i % 4 == 1 ? L"Dorn, Jonas" : L"Player" + std::to_wstring(i % 3) + L", A";
        header.m_black = i >= kOldGames ? L"Newcomer" + std::to_wstring(i) + L", B" : L"Regular, B";
        // Old games alternate between "Event 0" and "Event 1". SameLengthHeader depends on these
        // names having as many characters as "Event 9".
        header.m_event.m_name = i >= kOldGames ? L"New event" : L"Event " + std::to_wstring(i % 2);
        header.m_round[0] = 1;
        games[static_cast<size_t>(i)].SetHeader(header);
    }
    return games;
}

// What a person sees of a database: its count, its games as exported (with
// their deletion marks), a player's games and a position's games.
struct Seen {
    int count = 0;
    std::string exported;
    std::vector<int> player;
    std::vector<int> position;
    // Compares the lists element by element, so the same games found in another order count as a
    // different view.
    bool operator==(const Seen&) const = default;
};

std::vector<int> Numbers(const CGameIndexList& list)
{
    // Copies the numbers out, so that a Seen can outlive the search result and the database it
    // came from.
    std::vector<int> numbers;
    for (int i = 0; i < list.GetCount(); ++i)
        numbers.push_back(list.GetAt(i));
    return numbers;
}

Seen Look(const std::wstring& path, bool readOnly, const CPosition& position)
{
    // The database lives only inside this function. It is closed again before the scratch folder
    // is rewritten for the next state.
    const std::unique_ptr<CGameDatabase> database = writertest::OpenByExtension(path, false, readOnly);
    Seen seen;
    seen.count = database->GetGameCount();
    for (int i = 0; i < seen.count; ++i) {
        CGame game;
        database->ReadGame(game, i);
        seen.exported += WideToUtf8(WritePgnGame(game));
        // The mark is added to the text here so that a deletion changes the view even where count
        // and moves stay the same.
        if (game.GetHeader().m_deleted != 0) seen.exported += "(deleted)\n";
    }
    CHeaderSearchMask player;
    player.m_white = L"Dorn";
    // Dorn must be found as Black too: LongerGame seats him there, while AllGames gives him White.
    player.m_ignoreColours = true;
    seen.player = Numbers(*database->Search(player));
    CHeaderSearchMask board;
    board.m_positionSearch = true;
    board.m_position = position;
    seen.position = Numbers(*database->Search(board));
    return seen;
}

// Gives the export by its length only, so two views that differ in text of equal length read alike
// in a failure message, as can happen with the header of the same length.
std::string Describe(const Seen& seen)
{
    std::ostringstream text;
    text << "count " << seen.count << ", player";
    for (const int number : seen.player)
        text << " " << number;
    text << ", position";
    for (const int number : seen.position)
        text << " " << number;
    text << ", export of " << seen.exported.size() << " bytes";
    return text.str();
}

using Games = std::vector<CGame>;

// One case of the test. Only letters and digits of the name reach the test's name, and GoogleTest
// wants those unique, so two names must differ in more than spaces and punctuation.
struct Writer {
    const char* name;
    Format format;
    // What the database holds beyond the old games before the write.
    std::function<void(const std::wstring& path)> prepare;
    // Runs while file calls are recorded, and so covers opening and closing the database as well
    // as the change itself.
    std::function<void(const std::wstring& path, const Games& games)> write;
};

// The database is a local, so it is closed before this returns. Whatever closing writes therefore
// falls inside the recording, and the folder read afterwards is the finished one.
void Native(const std::wstring& path, const std::function<void(CNativeGameDatabase&)>& work)
{
    CNativeGameDatabase database;
    database.Open(path, false, false);
    work(database);
}

// The PGN counterpart of Native: open an existing file to write, do the work, close on return.
void Pgn(const std::wstring& path, const std::function<void(CPGNGameDatabase&)>& work)
{
    CPGNGameDatabase database;
    database.Open(path, false, false);
    work(database);
}

// The header of game 2 with other text of the same length: written over in
// place in a PGN file.
CGameHeader SameLengthHeader(const Games& games)
{
    // Starts from the generated header, which is what the old database was given for game 2, so
    // the event name is the one field that changes.
    CGameHeader header = games[2].GetHeader();
    header.m_event.m_name = L"Event 9";
    return header;
}

// A longer game for game 2, by a player new to the database: the slot grows
// and the games after it move.
CGame LongerGame(const Games& games)
{
    // Taken from game 13, one of the new games, so its moves differ from those of the game it
    // replaces. Dorn moves to Black, which should take the player search from games 1, 5, 9 to 1,
    // 2, 5, 9.
    CGame game = games[kOldGames + 1];
    CGameHeader header = game.GetHeader();
    header.m_black = L"Dorn, Jonas";
    header.m_white = L"Replacer, R";
    game.SetHeader(header);
    return game;
}

// Each entry must change something a Seen holds, or the test stops at its ASSERT_NE. A null
// prepare means the old games alone are the starting point.
const Writer kWriters[] = {
    {"Save Game into a .krh", Format::Native, nullptr,
     [](const std::wstring& path, const Games& games) {
         // Game 12 is "Player0, A" against "Newcomer12, B", so the player search stays the same
         // and the new state is told by its count and export.
         Native(path, [&](CNativeGameDatabase& database) { database.AppendGame(games[kOldGames]); });
     }},
    {"Save Game into a .pgn", Format::Pgn, nullptr,
     [](const std::wstring& path, const Games& games) {
         Pgn(path, [&](CPGNGameDatabase& database) { database.AppendGame(games[kOldGames]); });
     }},
    {"Replace Game in a .krh", Format::Native, nullptr,
     [](const std::wstring& path, const Games& games) {
         Native(path, [&](CNativeGameDatabase& database) { database.ReplaceGame(LongerGame(games), 2); });
     }},
    {"Replace Game in a .pgn", Format::Pgn, nullptr,
     [](const std::wstring& path, const Games& games) {
         Pgn(path, [&](CPGNGameDatabase& database) { database.ReplaceGame(LongerGame(games), 2); });
     }},
    {"a header of the same length in a .pgn", Format::Pgn, nullptr,
     [](const std::wstring& path, const Games& games) {
         Pgn(path, [&](CPGNGameDatabase& database) { database.ReplaceHeader(SameLengthHeader(games), 2); });
     }},
    {"a header edited in a .krh", Format::Native, nullptr,
     [](const std::wstring& path, const Games& games) {
         // Game 3 was by "Player0, A". Giving it to Dorn and to an event not used before changes
         // the export and adds a fourth game to the player search.
         CGameHeader header = games[3].GetHeader();
         header.m_white = L"Dorn, Jonas";
         header.m_event.m_name = L"Edited event";
         Native(path, [&](CNativeGameDatabase& database) { database.ReplaceHeader(header, 3); });
     }},
    {"Delete (dbtool) in a .krh", Format::Native, nullptr,
     [](const std::wstring& path, const Games&) {
         // Games 1, 4 and 7 go in one call; the next case goes through DeleteGame, the separate
         // entry point for a single game.
         Native(path, [&](CNativeGameDatabase& database) { database.DeleteGames({1, 4, 7}); });
     }},
    {"Delete (the window) in a .krh", Format::Native, nullptr,
     [](const std::wstring& path, const Games&) {
         Native(path, [&](CNativeGameDatabase& database) { database.DeleteGame(5); });
     }},
    {"Delete in a .pgn", Format::Pgn, nullptr,
     [](const std::wstring& path, const Games&) {
         Pgn(path, [&](CPGNGameDatabase& database) { database.DeleteGames({1, 4}); });
     }},
    {"Remove Deleted Games from a .krh", Format::Native,
     [](const std::wstring& path) {
         // Marks two games before the folder is first read, so the marks belong to the old state
         // and the recorded write is the compaction alone.
         Native(path, [&](CNativeGameDatabase& database) { database.DeleteGames({1, 6}); });
     },
     [](const std::wstring& path, const Games&) {
         Native(path, [&](CNativeGameDatabase& database) {
             // Compact needs somewhere to put its list of removed games; the test judges the
             // result by reopening the folder and leaves the list unread.
             std::vector<int> removed;
             database.Compact(removed, nullptr);
         });
     }},
    {"dbtool import into a .krh", Format::Native, nullptr,
     [](const std::wstring& path, const Games& games) { writertest::ImportAsDbtool(path, games, kOldGames); }},
    {"dbtool import into a .pgn", Format::Pgn, nullptr,
     [](const std::wstring& path, const Games& games) { writertest::ImportAsDbtool(path, games, kOldGames); }},
};

class WriterCrashStates : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override
    {
        // The games must exist before the position is chosen, since ChosenPosition replays them.
        m_games = AllGames();
        m_position = ChosenPosition();
        fs::create_directories(m_folder);
    }

    // A position that several games reach after their first moves.
    CPosition ChosenPosition() const
    {
        // Takes the position reached by the most games but by fewer than half of all 16, so at
        // most 7. Reach counts of 16, 5, 7 and 7 would choose the third: 16 is over the limit, and
        // the strict comparison keeps the first of equals. If none qualifies the first position is
        // used, so the list must not be empty.
        const std::vector<CPosition> positions = TreePositions(m_games);
        size_t best = 0;
        size_t reached = 0;
        for (size_t i = 0; i < positions.size(); ++i) {
            const size_t games = Replayed(m_games, positions[i]).size();
            if (games > reached && games < m_games.size() / 2) {
                reached = games;
                best = i;
            }
        }
        return positions[best];
    }

    std::wstring PathIn(const fs::path& folder) const
    {
        // The file name is the same in every folder, so files recorded in the database folder can
        // be laid out in the scratch folder and opened there.
        return (folder / (GetParam().format == Format::Native ? "club.krh" : "club.pgn")).wstring();
    }

    void MakeOldDatabase()
    {
        const std::wstring path = PathIn(m_folder);
        {
            // The inner block closes the database before the index builder and prepare open the
            // same files.
            const std::unique_ptr<CGameDatabase> database = writertest::OpenByExtension(path, true, false);
            for (int i = 0; i < kOldGames; ++i)
                database->AppendGame(m_games[static_cast<size_t>(i)]);
        }
        // Only the native format gets a position index. It is built before prepare runs, so
        // deletions made there meet an index that already exists.
        if (GetParam().format == Format::Native) WritePositionIndex(path, kDefaultIndexPlies, 1);
        if (GetParam().prepare) GetParam().prepare(path);
    }

    Seen LookAt(const FolderFiles& files, bool readOnly)
    {
        // What an open repairs is looked at, not its order on the device.
        const ScopedFlushesOff fast;
        // The scratch folder is laid out anew for each look, because an open to write may repair
        // the files. Without this the second look would see the first one's repairs instead of the
        // state under test.
        testsupport::WriteFolder(m_scratch, files);
        return Look(PathIn(m_scratch), readOnly, m_position);
    }

    // Must stay ahead of the two paths below: members are initialised in the order they are
    // declared, and both paths are made from this one.
    TempFolder m_temp{"writer_crash_states_test_"};
    fs::path m_folder = fs::path(m_temp.File("database"));
    fs::path m_scratch = fs::path(m_temp.File("state"));
    Games m_games;
    CPosition m_position;
};

TEST_P(WriterCrashStates, EveryStateAPowerCutLeavesOpensAsTheOldOrTheNewDatabase)
{
    const Writer& writer = GetParam();
    MakeOldDatabase();
    // Read after the old database is closed and before recording starts, so the calls lead from
    // exactly these files to the ones in after.
    const FolderFiles before = testsupport::ReadFolder(m_folder);
    std::vector<ScopedFileCalls::Call> calls;
    {
        ScopedFileCalls record;
        // Has to be switched on before the write, since the crash states are built from the bytes
        // written and not just from the names of the calls.
        record.RecordContents(true);
        writer.write(PathIn(m_folder), m_games);
        // Copied out while the recorder still exists; the block ends the recording before the
        // folder is read again.
        calls = record.Calls();
    }
    const FolderFiles after = testsupport::ReadFolder(m_folder);
    const Seen old = LookAt(before, true);
    const Seen now = LookAt(after, true);
    // If both views were equal, the loop below could not tell a lost write from a finished one.
    ASSERT_NE(old, now) << "the write changed nothing anyone sees";
    const CCrashStates states(m_folder, before, after, calls);
    int failures = 0;
    for (const CCrashStates::State& state : states.States()) {
        // Both modes are tried on each state, as an open to write can take another path than one
        // to read.
        for (const bool readOnly : {true, false}) {
            std::string seen;
            try {
                const Seen opened = LookAt(state.files, readOnly);
                // Either whole view will do, but a mixture will not: the new count with the old
                // player list equals neither and falls through to the failure below.
                if (opened == old || opened == now) continue;
                seen = Describe(opened);
            } catch (const CException& error) {
                seen = "refused: " + WideToUtf8(error.GetMessageText());
            }
            // The first five failures are spelled out and the rest only counted. The count is of
            // openings, so one state can add two.
            if (++failures <= 5)
                ADD_FAILURE() << writer.name << ": " << states.Describe(state, calls) << ", opened "
                              << (readOnly ? "to read" : "to write") << ": " << seen << "; old: " << Describe(old)
                              << "; new: " << Describe(now);
        }
    }
    EXPECT_EQ(failures, 0) << "of " << states.States().size() << " states";
    // Puts the number of states into the test's XML report, where a change in coverage can be
    // noticed.
    RecordProperty("states", static_cast<int>(states.States().size()));
    std::printf("%s: %zu states from %zu calls\n", writer.name, states.States().size(), calls.size());
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterCrashStates, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return writertest::TestNameOf(info.param.name); });

} // namespace

} // namespace talvorn::writer_crash_states_test
