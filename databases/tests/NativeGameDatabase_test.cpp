/*
 * Writes small native families, mostly in temporary folders, and compares what the database gives
 * back with an independent answer: a list of games in memory, a cross index rebuilt from the
 * records, a header-by-header scan, or the bytes of a second family written another way. PlainGame
 * and RichGame supply the games, and ExpectSameGame and ExpectCrossIndexCurrent do the deep
 * comparisons. The tests share no state, but within a test the order counts: game numbers follow
 * the order of appending, and a compaction moves them down. Where files are removed or reopened,
 * the writing database is usually closed first by the end of its block.
 */
#include "databases/native/NativeGameDatabase.h"

#include "core/chess/MoveEntryAction.h"
#include "core/tests/GameFormTestGame.h"
#include "core/tests/MoveTreeCompare.h"
#include "databases/HeaderSearchMask.h"
#include "databases/native/NativeAnnotations.h"
#include "platform/MemFile.h"
#include "platform/Utf8.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>

#include <unistd.h>

using namespace talvorn;
using namespace nativetest;

namespace {

// What the record keeps of a header.
void ExpectSameStoredHeader(const CGameHeader& stored, const CGameHeader& expected)
{
    EXPECT_EQ(stored.m_white, expected.m_white);
    EXPECT_EQ(stored.m_black, expected.m_black);
    // Of the event only name and site are compared. Its date and rounds belong to the tournament
    // that games share, and a later game of the same tournament may change them.
    EXPECT_EQ(stored.m_event.m_name, expected.m_event.m_name);
    EXPECT_EQ(stored.m_event.m_site, expected.m_event.m_site);
    EXPECT_EQ(stored.m_eco, expected.m_eco);
    EXPECT_EQ(stored.m_whiteElo, expected.m_whiteElo);
    EXPECT_EQ(stored.m_blackElo, expected.m_blackElo);
    EXPECT_EQ(stored.GetResult(), expected.GetResult());
    EXPECT_EQ(stored.m_date, expected.m_date);
    EXPECT_EQ(stored.m_round[0], expected.m_round[0]);
    EXPECT_EQ(stored.m_round[1], expected.m_round[1]);
    EXPECT_EQ(stored.m_whiteTeam.m_name, expected.m_whiteTeam.m_name);
    EXPECT_EQ(stored.m_blackTeam.m_name, expected.m_blackTeam.m_name);
    EXPECT_EQ(stored.m_timeControl, expected.m_timeControl);
}

// Compares moves, start position, stored header fields and annotations. Annotations are paired by
// numbering the nodes of both games in the same order and compared as the bytes they would be
// stored as.
void ExpectSameGame(CNativeGameDatabase& database, int number, const CGame& expected)
{
    SCOPED_TRACE("game " + std::to_string(number));
    CGame game;
    database.ReadGame(game, number);
    EXPECT_TRUE(SameMoveTree(game.GetMainLine(), expected.GetMainLine(), false));
    EXPECT_EQ(game.GetStartPosition(), expected.GetStartPosition());
    ExpectSameStoredHeader(game.Header(), expected.Header());
    std::vector<const CMoveNode*> a;
    std::vector<const CMoveNode*> b;
    NumberGameNodes(game, a);
    NumberGameNodes(expected, b);
    // Equal sizes are required before the loop, which indexes both lists with the same i.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(RecordBytes(a[i]->m_annotations), RecordBytes(b[i]->m_annotations)) << "node " << i;
}

// The cross index agrees with one rebuilt from the records.
void ExpectCrossIndexCurrent(CNativeGameDatabase& database)
{
    // The second index lives in memory, so the check writes nothing to the family under test.
    CMemFile slotStream;
    CMemFile chainStream;
    CBlockFile slots(kSlotBlockSize);
    CBlockFile chains(kChainBlockSize);
    slots.OpenStream(slotStream, true, L"cit");
    chains.OpenStream(chainStream, true, L"cib");
    CCrossIndex(slots, chains).RebuildCrossIndex(database.HeaderFile(), nullptr, database.NameLimits(), nullptr);
    for (const int kind : {kCrossPlayers, kCrossTournaments}) {
        // The loop goes over name slots rather than games, so a name without games is compared
        // too: a game left behind in its chain would show as a difference from the empty rebuilt
        // list.
        const int names =
            kind == kCrossPlayers ? database.PlayerFile().GetSlotCount() : database.TournamentFile().GetSlotCount();
        for (int name = 0; name < names; ++name) {
            std::vector<int> current;
            std::vector<int> rebuilt;
            CCrossIndex::CollectCrossIndexGames({name}, kind, current, database.CrossSlots(), database.CrossChains(),
                                                nullptr, nullptr, {}, false);
            CCrossIndex::CollectCrossIndexGames({name}, kind, rebuilt, slots, chains, nullptr, nullptr, {}, false);
            // The vectors must agree in order as well as in content.
            EXPECT_EQ(current, rebuilt) << "kind " << kind << " name " << name;
        }
    }
}

// Keeps the list's own order, so that comparing with a vector checks the order too.
std::vector<int> Numbers(const CGameIndexList& list)
{
    std::vector<int> numbers;
    for (int i = 0; i < list.GetCount(); ++i)
        numbers.push_back(list.GetAt(i));
    return numbers;
}

// Event, date and ECO code are fixed, so games made here fall into one tournament unless the
// caller changes the header. The date has no day, given as 0.
CGame PlainGame(const wchar_t* white, const wchar_t* black, GameResult result, std::initializer_list<const char*> moves)
{
    CGame game;
    CGameHeader header;
    header.m_white = white;
    header.m_black = black;
    header.SetResult(result);
    header.m_event.m_name = L"Open";
    header.m_date = CDateRecord(1999, 4, 0);
    header.m_eco = L"B20";
    game.SetHeader(header);
    Play(game, moves);
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

// PlainGame sets no time control; this game adds one so that the header comparison has a value to
// check, and it starts from a position of its own.
CGame RichGame()
{
    CGame game{CPosition(kRichGameStart)};
    BuildRichGame(game);
    CGameHeader header = game.GetHeader();
    header.m_timeControl.Add({5400000, 30000, 40});
    game.SetHeader(header);
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

// Every change is made both to the database and to a vector of games, and after it the whole
// database is compared with the vector. That way a write that moves the data of neighbouring games
// is caught in games it was not meant to touch.
TEST(NativeGameDatabase, ScenarioAgainstAModel)
{
    TempFolder folder;
    const std::wstring path = folder.File("games.krh");
    CNativeGameDatabase database;
    database.Open(path, true, false);
    EXPECT_EQ(database.GetGameCount(), 0);
    // The header file has one record before those of the games, so its record count is the game
    // count plus one.
    EXPECT_EQ(database.HeaderFile().GetRecordCount(), 1);
    for (const char* name : {"games.kra", "games.cit", "games.cib", "games.krp", "games.krj"})
        EXPECT_TRUE(folder.Has(name)) << name;
    // Opening a new family doesn't make a booster file; tests that need the .krb file create it
    // with CSearchBoosterFile.
    for (const char* name : {"games.krb", "games.krgi", "games.rb0"})
        EXPECT_FALSE(folder.Has(name)) << name;

    std::vector<CGame> model;
    // The ASSERT leaves only this lambda, so a wrong game count stops the comparison but not the
    // rest of the test.
    const auto check = [&] {
        ASSERT_EQ(database.GetGameCount(), static_cast<int>(model.size()));
        for (size_t i = 0; i < model.size(); ++i)
            ExpectSameGame(database, static_cast<int>(i), model[i]);
        ExpectCrossIndexCurrent(database);
    };
    model.push_back(PlainGame(L"Smith, John", L"Doe, Jane", GameResult::WhiteWins, {"e2e4", "c7c5"}));
    model.push_back(RichGame());
    model.push_back(PlainGame(L"Doe, Jane", L"Smith, John", GameResult::Ongoing, {"d2d4"}));
    // AppendGame returns the new game's number, counted from 0.
    for (size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(database.AppendGame(model[i]), static_cast<int>(i));
    check();
    CGameHeader header;
    database.ReadHeader(header, 2);
    EXPECT_EQ(header.m_result, GameResultNumber(GameResult::Ongoing)); // stored as 255

    // A growing replace of the first game, then annotations for the plain
    // third one (its block goes in before nothing), then a shrinking one.
    CGame longer = PlainGame(L"Smith, John", L"Roe, Richard", GameResult::Draw, {});
    // The fixed seed makes the same game on every run.
    std::mt19937 random(5);
    for (int ply = 0; ply < 300; ++ply) {
        std::vector<ChessMove> moves;
        CPosition position = longer.GetCurrentPosition();
        position.GetLegalMoves(moves);
        // Mate or stalemate ends the random game before 300 plies.
        if (moves.empty()) break;
        longer.EnterMove(moves[random() % moves.size()]);
    }
    longer.GoToNode(longer.GetMainLine(), 0);
    model[0] = std::move(longer);
    // Two moves become a long game, so the data of games 1 and 2 has to make room; the check reads
    // them again at their new places.
    database.ReplaceGame(model[0], 0);
    check();
    // A comment of 3000 characters makes the same demand on the annotation data, with the moves
    // unchanged.
    model[0].GetMainLine()[0].m_annotations.SetTextAfter(std::wstring(3000, L'x'), 0);
    database.ReplaceGame(model[0], 0);
    check();
    model[2].GetMainLine()[0].m_annotations.SetSymbol(1);
    database.ReplaceGame(model[2], 2);
    check();
    // Now the annotated game becomes a plain one with a single move, so its data and annotations
    // shrink between those of its neighbours.
    model[1] = PlainGame(L"Short, Nigel", L"Doe, Jane", GameResult::BlackWins, {"c2c4"});
    database.ReplaceGame(model[1], 1);
    check();

    // Header replace and deletion marks.
    CGameHeader renamed = model[2].GetHeader();
    renamed.m_white = L"Carlsen, Magnus";
    model[2].SetHeader(renamed);
    // Only the header is passed, so the check also shows that the moves and the symbol set on game
    // 2 survive.
    database.ReplaceHeader(renamed, 2);
    check();
    database.DeleteGame(1);
    database.ReadHeader(header, 1);
    EXPECT_EQ(header.m_deleted, 1);
    // DeleteGame switches the mark: the first call set it, this second one clears it.
    database.DeleteGame(1);
    database.ReadHeader(header, 1);
    EXPECT_EQ(header.m_deleted, 0);

    model.push_back(RichGame());
    database.AppendGame(model.back());
    database.DeleteGame(0);
    database.DeleteGame(2);
    std::vector<int> removed;
    database.Compact(removed, nullptr);
    // Four games were stored; without 0 and 2, the former 1 and 3 become 0 and 1.
    EXPECT_EQ(removed, (std::vector<int>{0, 2}));
    // The higher position goes first, since erasing the front first would shift the other one.
    model.erase(model.begin() + 2);
    model.erase(model.begin());
    check(); // the moved games keep their annotations
    // A finished compaction leaves no working copy behind.
    EXPECT_FALSE(folder.Has("games.krh.compacting"));

    // Reopened from disk, read-only.
    CNativeGameDatabase reopened;
    // A second object reads the files while the first is still open, so everything the writer did
    // must already be on disk.
    reopened.Open(path, false, true);
    EXPECT_TRUE(reopened.IsReadOnly());
    ASSERT_EQ(reopened.GetGameCount(), 2);
    ExpectSameGame(reopened, 1, model[1]);
    std::vector<std::wstring> players;
    reopened.GetPlayerNames(players);
    // Short has White in the game that replaced number 1 and survived the compaction as number 0.
    EXPECT_NE(std::find(players.begin(), players.end(), L"Short, Nigel"), players.end());
}

// The annotation file and both cross index files are missing. A read-only open must do without
// them: the game reads, the name search answers from the records, and no file appears.
TEST(NativeGameDatabase, ReadOnlyOpenWritesNothing)
{
    TempFolder folder;
    const std::wstring path = folder.File("ro.krh");
    {
        CNativeGameDatabase database;
        database.Open(path, true, false);
        database.AppendGame(PlainGame(L"A, B", L"C, D", GameResult::Draw, {"e2e4"}));
    }
    for (const char* name : {"ro.kra", "ro.cit", "ro.cib"})
        std::filesystem::remove(std::filesystem::path(folder.File(name)));
    CNativeGameDatabase database;
    database.Open(path, false, true);
    for (const char* name : {"ro.kra", "ro.cit", "ro.cib"})
        EXPECT_FALSE(folder.Has(name)) << name;
    CGame game;
    database.ReadGame(game, 0);
    EXPECT_EQ(game.GetMainLine().GetSize(), 1);
    CHeaderSearchMask mask;
    mask.m_white = L"a";
    EXPECT_EQ(database.Search(mask)->GetCount(), 1);
}

TEST(NativeGameDatabase, ModificationTimeIsTheLatestFileNeverBeforeTheEpoch)
{
    TempFolder folder;
    CNativeGameDatabase database;
    database.Open(folder.File("time.krh"), true, false);
    database.AppendGame(PlainGame(L"A, B", L"C, D", GameResult::Draw, {"e2e4"}));
    // The file clock may count from another start than the system clock, so the time is carried
    // over as a distance from now. The system clock is read first, so the result falls a hair
    // after the wanted second rather than before it, and whole seconds still agree.
    const auto setTime = [](const std::filesystem::path& file, std::time_t when) {
        const auto since = std::chrono::system_clock::from_time_t(when) - std::chrono::system_clock::now();
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + since);
    };
    std::tm epochParts{};
    // tm_year counts from 1900 and tm_mon from 0, so 82 and 2 mean March 1982, in local time. With
    // tm_isdst at -1, mktime works out summer time itself.
    epochParts.tm_year = 82;
    epochParts.tm_mon = 2;
    epochParts.tm_mday = 29;
    epochParts.tm_hour = 1;
    epochParts.tm_min = 1;
    epochParts.tm_sec = 1;
    epochParts.tm_isdst = -1;
    const std::time_t epoch = std::mktime(&epochParts);
    const std::filesystem::path base = std::filesystem::path(folder.File("time.krh")).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(base))
        setTime(entry.path(), 86400 * 365); // 1971, before the epoch
    // Every file is older than the bound, so the bound itself is returned.
    EXPECT_EQ(database.GetModificationTime(), epoch);

    // One second below the bound changes nothing. Then one file lies a second above it and a cross
    // index file much later; the latest must win, not the first one past the bound.
    setTime(folder.File("time.kra"), epoch - 1);
    EXPECT_EQ(database.GetModificationTime(), epoch);
    setTime(folder.File("time.krt"), epoch + 1);
    setTime(folder.File("time.cib"), 1000000000);
    EXPECT_EQ(database.GetModificationTime(), 1000000000);
}

// A compaction changes the number of games kept with each player. If it fails late, those numbers
// must be the old ones again, and the same object must be able to try once more.
TEST(NativeGameDatabase, FailedCompactionKeepsTheNameCounts)
{
    TempFolder folder;
    const std::wstring path = folder.File("c.krh");
    {
        CNativeGameDatabase database;
        database.Open(path, true, false);
        // The booster file has to exist before the next open, which then picks it up; the ASSERT
        // on Booster() makes sure that it did.
        CSearchBoosterFile booster;
        booster.Open(folder.File("c.krb"), true, false);
    }
    CNativeGameDatabase database;
    database.Open(path, false, false);
    ASSERT_NE(database.Booster(), nullptr);
    database.AppendGame(PlainGame(L"Able, Ann", L"Baker, Bo", GameResult::Draw, {"e2e4"}));
    database.AppendGame(PlainGame(L"Able, Ann", L"Cole, Cy", GameResult::Draw, {"d2d4"}));
    database.AppendGame(PlainGame(L"Dunn, Di", L"Baker, Bo", GameResult::Draw, {"c2c4"}));
    database.DeleteGame(1);
    // Reads each slot of the player file, so players whose count is 0 are listed as well.
    const auto playerGames = [&database] {
        std::map<std::wstring, int> games;
        CPlayerFile& players = database.PlayerFile();
        for (int slot = 0; slot < players.GetSlotCount(); ++slot) {
            const PlayerRecord player = players.ReadRecordAt(slot);
            games[player.FormatName()] = static_cast<int>(player.m_games);
        }
        return games;
    };
    // Able 2, Baker 2, Cole 1 and Dunn 1: the mark on game 1 has not yet lowered any count.
    const std::map<std::wstring, int> before = playerGames();
    EXPECT_EQ(before.at(L"Cole, Cy"), 1);

    // The booster's compacted copy can't be written: the compaction fails
    // after every other file was compacted beside the old ones.
    const std::filesystem::path blocker = std::filesystem::path(folder.File("c.krb.compacting")) / "x";
    // A folder with something in it stands where the copy should go, so the name can be neither
    // opened as a file nor simply removed.
    std::filesystem::create_directories(blocker);
    std::vector<int> removed;
    EXPECT_ANY_THROW(database.Compact(removed, nullptr));
    EXPECT_EQ(playerGames(), before);
    EXPECT_EQ(database.GetGameCount(), 3);

    // The parent path is the blocking folder; with it gone, the retry has a free name.
    std::filesystem::remove_all(blocker.parent_path());
    database.Compact(removed, nullptr);
    EXPECT_EQ(removed, std::vector<int>{1});
    const std::map<std::wstring, int> after = playerGames();
    // Removing Able against Cole takes one game from each. Cole's slot stays with 0 games; at()
    // would throw if the name were gone.
    EXPECT_EQ(after.at(L"Able, Ann"), 1);
    EXPECT_EQ(after.at(L"Baker, Bo"), 2);
    EXPECT_EQ(after.at(L"Cole, Cy"), 0);
}

// The same tables of searches run twice, with the cross index and without it, and must find the
// same games by both ways.
TEST(NativeGameDatabase, NamedPlayerAndTournamentSearches)
{
    TempFolder folder;
    const std::wstring path = folder.File("n.krh");
    struct Stored {
        const wchar_t* white;
        const wchar_t* black;
        GameResult result;
        int whiteElo;
        int blackElo;
        const wchar_t* event;
        const wchar_t* site;
        int year;
    };
    // The position in this table is the game's number, which the expected lists use. Carlsen has
    // White in 0 and 2 and Black in 1; Carlsbad in 3 shares only the first five letters with him;
    // NN has both sides of 4.
    const Stored stored[] = {
        {L"Carlsen, Magnus", L"Anand, Viswanathan", GameResult::WhiteWins, 2850, 2780, L"Tata Steel", L"Wijk aan Zee",
         2013},
        {L"Anand, Viswanathan", L"Carlsen, Magnus", GameResult::BlackWins, 2780, 2850, L"World Ch", L"Chennai", 2013},
        {L"Carlsen, Magnus", L"Caruana, Fabiano", GameResult::Draw, 2850, 2800, L"Tata Steel", L"Wijk aan Zee", 2014},
        {L"Carlsbad, Xaver", L"Anand, Viswanathan", GameResult::BlackWins, 0, 2700, L"Open Tata Steel", L"Wijk", 2013},
        {L"NN", L"NN", GameResult::BlackWins, 0, 0, L"Blitz", L"Online", 2020},
    };
    {
        CNativeGameDatabase database;
        database.Open(path, true, false);
        for (const Stored& s : stored) {
            CGame game = PlainGame(s.white, s.black, s.result, {"e2e4"});
            CGameHeader header = game.Header();
            header.m_whiteElo = s.whiteElo;
            header.m_blackElo = s.blackElo;
            header.m_event.m_name = s.event;
            header.m_event.m_site = s.site;
            // Only the game's date is set, not the event's, yet the event searches below go by
            // year. The two Tata Steel games thus belong to different years and can be told apart
            // by the exact search.
            header.m_date = CDateRecord(s.year, 1, 1);
            game.SetHeader(header);
            database.AppendGame(game);
        }
    }
    struct PlayerCase {
        const char* name;
        std::function<void(CHeaderSearchMask&)> set;
        // Tells SearchPlayerGames which name of the mask to look up: White's if true, Black's if
        // false.
        bool white;
        // Game numbers the answer is limited to; an empty list sets no limit.
        std::vector<int> restriction;
        std::vector<int> expected;
    };
    const PlayerCase players[] = {
        {"White only, colours kept", [](CHeaderSearchMask& m) { m.m_white = L"Carlsen"; }, true, {}, {0, 2}},
        {"colours ignored",
         [](CHeaderSearchMask& m) {
             m.m_white = L"Carlsen";
             m.m_ignoreColours = true;
         },
         true,
         {},
         {0, 1, 2}},
        {"won from the player's side",
         [](CHeaderSearchMask& m) {
             // With colours ignored, a White win in the mask means that the named player won.
             // Carlsen won game 0 as White and game 1 as Black; game 2 was drawn.
             m.m_white = L"Carlsen";
             m.m_ignoreColours = true;
             m.m_results = kMaskWhiteWins;
         },
         true,
         {},
         {0, 1}},
        {"lower-case prefix of the last name", [](CHeaderSearchMask& m) { m.m_white = L"carls"; }, true, {}, {0, 2, 3}},
        {"upper-case last name", [](CHeaderSearchMask& m) { m.m_white = L"CARLSEN"; }, true, {}, {0, 2}},
        {"a name stored in capitals typed in lower case",
         [](CHeaderSearchMask& m) { m.m_white = L"nn"; },
         true,
         {},
         {4}},
        {"no blank after the comma", [](CHeaderSearchMask& m) { m.m_white = L"carlsen,m"; }, true, {}, {0, 2}},
        {"a comma ends the last name", [](CHeaderSearchMask& m) { m.m_white = L"Carls,"; }, true, {}, {}},
        {"first-name prefix", [](CHeaderSearchMask& m) { m.m_white = L"Carlsen, M"; }, true, {}, {0, 2}},
        {"other first name", [](CHeaderSearchMask& m) { m.m_white = L"Carlsen, N"; }, true, {}, {}},
        {"last name is whole with a first name", [](CHeaderSearchMask& m) { m.m_white = L"Carl, M"; }, true, {}, {}},
        {"blanks match every player", [](CHeaderSearchMask& m) { m.m_white = L"   "; }, true, {}, {0, 1, 2, 3, 4}},
        {"the same name on both sides", [](CHeaderSearchMask& m) { m.m_white = L"NN"; }, true, {}, {4}},
        {"the same name on both sides, won from either",
         [](CHeaderSearchMask& m) {
             // Black won game 4. NN played both sides, so seen from Black's side the named player
             // won and the game counts, once.
             m.m_white = L"NN";
             m.m_ignoreColours = true;
             m.m_results = kMaskWhiteWins;
         },
         true,
         {},
         {4}},
        {"Black name", [](CHeaderSearchMask& m) { m.m_black = L"Anand"; }, false, {}, {0, 3}},
        {"both ratings, an unrated side fails",
         [](CHeaderSearchMask& m) {
             // Anand has Black in games 0 and 3. In game 0 both ratings, 2850 and 2780, reach
             // 2690; in game 3 White has no rating, stored as 0, which fails.
             m.m_black = L"Anand";
             m.m_ratingMin = 2690;
         },
         false,
         {},
         {0}},
        {"player's rating mirrored",
         [](CHeaderSearchMask& m) {
             // In game 1 Carlsen has Black with 2850 and his opponent 2780. The White rating limit
             // of 2840 has to follow the player to the Black side, or the game would drop out.
             m.m_white = L"Carlsen";
             m.m_ignoreColours = true;
             m.m_ratingMin = 2840;
             m.m_ratingMode = kRatingWhite;
         },
         true,
         {},
         {0, 1, 2}},
        {"restricted",
         [](CHeaderSearchMask& m) {
             // Carlsen's games are 0, 1 and 2; of these only 1 and 2 are in the restriction.
             m.m_white = L"Carlsen";
             m.m_ignoreColours = true;
         },
         true,
         {1, 2, 3},
         {1, 2}},
    };
    struct TournamentCase {
        const char* name;
        std::function<void(CHeaderSearchMask&)> set;
        std::vector<int> expected;
    };
    const TournamentCase tournaments[] = {
        {"title start", [](CHeaderSearchMask& m) { m.SetEvent(L"Tata"); }, {0, 2}},
        {"case ignored, with site",
         [](CHeaderSearchMask& m) {
             // Title and site are both matched from their start, so "WIJK" is enough for "Wijk aan
             // Zee". The "Open Tata Steel" game fails on the title.
             m.SetEvent(L"tata steel");
             m.m_site = L"WIJK";
         },
         {0, 2}},
        {"text inside the title", [](CHeaderSearchMask& m) { m.SetEvent(L"Steel"); }, {}},
        {"event year only", [](CHeaderSearchMask& m) { m.m_eventDate = 2013; }, {0, 1, 3}},
        {"exact event",
         [](CHeaderSearchMask& m) {
             // Game 0 has the same title and site but another year, so only game 2 is left.
             m.SetEvent(L"Tata Steel");
             m.m_site = L"Wijk aan Zee";
             m.m_eventDate = 2014;
             m.m_exactEvent = true;
         },
         {2}},
        {"exact event is not a prefix",
         [](CHeaderSearchMask& m) {
             // Site and year fit game 2, but the title is only the beginning of the stored one,
             // which is not enough for an exact event.
             m.SetEvent(L"Tata");
             m.m_site = L"Wijk aan Zee";
             m.m_eventDate = 2014;
             m.m_exactEvent = true;
         },
         {}},
    };
    // Takes the open mode because a writable open would write the missing cross index again, and
    // the second run would then not read the records.
    const auto check = [&](bool readOnly) {
        CNativeGameDatabase database;
        database.Open(path, false, readOnly);
        for (const PlayerCase& c : players) {
            SCOPED_TRACE(c.name);
            CHeaderSearchMask mask;
            c.set(mask);
            std::vector<int> found;
            database.SearchPlayerGames(mask, c.white, found, c.restriction);
            EXPECT_EQ(found, c.expected);
        }
        for (const TournamentCase& c : tournaments) {
            SCOPED_TRACE(c.name);
            CHeaderSearchMask mask;
            c.set(mask);
            std::vector<int> found;
            database.SearchTournamentGames(mask, found);
            EXPECT_EQ(found, c.expected);
            // The search's tournament phase gives the same games, and with
            // a player those of both.
            EXPECT_EQ(Numbers(*database.Search(mask)), c.expected);
            // Colours are not ignored here, so of each tournament result only the games with
            // Carlsen as White remain, 0 and 2. Game 1, where he has Black, drops out.
            mask.m_white = L"carlsen";
            std::vector<int> played;
            std::copy_if(c.expected.begin(), c.expected.end(), std::back_inserter(played),
                         [](int n) { return n == 0 || n == 2; });
            EXPECT_EQ(Numbers(*database.Search(mask)), played);
        }
    };
    {
        SCOPED_TRACE("through the cross index");
        check(false);
    }
    for (const char* name : {"n.cit", "n.cib"})
        std::filesystem::remove(std::filesystem::path(folder.File(name)));
    SCOPED_TRACE("reading the records");
    check(true);
}

// The player tree is ordered by bytes while matching ignores case, so matches lie scattered over
// the tree. The walk may leave out branches, but it must find just the slots that testing every
// record finds.
TEST(NativeGameDatabase, PlayerTreeWalkFindsEveryMatchingName)
{
    // Names in mixed case with letters on both sides of the capitals'
    // bytes, so that matches spread over the tree's byte order.
    CMemFile stream;
    CPlayerFile players;
    players.OpenStream(stream, true, L"players");
    const std::wstring letters = L"aAbBnNzZ\u00E9\u00C9 ";
    std::mt19937 random(5);
    std::vector<PlayerRecord> records;
    for (int i = 0; i < 400; ++i) {
        // Last names have one to five letters and first names none to two, so many names share a
        // beginning or lack a first name. Short names also make repeats likely.
        std::wstring last;
        std::wstring first;
        for (int n = 1 + static_cast<int>(random() % 5); n > 0; --n)
            last += letters[random() % letters.size()];
        for (int n = static_cast<int>(random() % 3); n > 0; --n)
            first += letters[random() % letters.size()];
        PlayerRecord record;
        record.m_last = ToFieldText(last, 29);
        record.m_first = ToFieldText(first, 19);
        players.AddGame(record);
        records.push_back(record);
    }
    for (const wchar_t* typed : {L"a", L"N", L"nb", L"Ab", L"\u00E9", L"z\u00C9a", L"b, a", L"BA, ", L"", L"Zz, n"}) {
        SCOPED_TRACE(WideToUtf8(typed));
        const CPlayerNameMatch name(typed);
        std::vector<int> walked;
        CollectPlayerSlots(players, name, walked);
        // The walk follows the tree, while the expected list is built in slot order.
        std::sort(walked.begin(), walked.end());
        std::vector<int> expected;
        for (int slot = 0; slot < players.GetSlotCount(); ++slot) {
            if (name.Matches(players.ReadRecordAt(slot))) expected.push_back(slot);
        }
        EXPECT_EQ(walked, expected);
    }
    // What the matching itself means.
    const auto matches = [](const wchar_t* typed, const wchar_t* stored) {
        PlayerRecord record;
        record.SetFromName(stored);
        return CPlayerNameMatch(typed).Matches(record);
    };
    EXPECT_TRUE(matches(L"\u00E9ric", L"\u00C9RIC, Jean"));
    // Blanks around both typed parts are ignored.
    EXPECT_TRUE(matches(L"  mc  ,  j ", L"Mc, John"));
    // The comma makes the last name complete, so "mc" no longer stands for the start of
    // "McDonald".
    EXPECT_FALSE(matches(L"mc, j", L"McDonald, John"));
    // The typed first name may be shorter than the stored one but not longer.
    EXPECT_FALSE(matches(L"Smith, Johnny", L"Smith, John"));
    // A comma with nothing after it asks for no first name, so a player without one matches.
    EXPECT_TRUE(matches(L"Smith,", L"Smith"));
}

TEST(NativeGameDatabase, TournamentMatchStartsTitleAndSiteWithoutCase)
{
    // The key holds the typed beginnings and the record the stored event. MatchTournament works
    // like a comparison, and 0 means that the record matches.
    const auto matches = [](const wchar_t* title, const wchar_t* site, const wchar_t* storedTitle,
                            const wchar_t* storedSite) {
        TournamentRecord key;
        key.m_title = ToFieldText(title, 39);
        key.m_site = ToFieldText(site, 29);
        CGameEventInfo event;
        event.m_name = storedTitle;
        event.m_site = storedSite;
        TournamentRecord record;
        record.SetFromEvent(event);
        return MatchTournament(key, record) == 0;
    };
    EXPECT_TRUE(matches(L"\u00C9checs d'\u00E9t\u00E9", L"", L"\u00E9CHECS D'\u00C9T\u00C9 2020", L"Paris"));
    EXPECT_TRUE(matches(L"", L"z\u00DCRICH", L"Open", L"Z\u00FCrich"));
    // The text occurs inside the title but not at its start.
    EXPECT_FALSE(matches(L"t\u00E9", L"", L"Open d'\u00E9t\u00E9", L""));
    // The title alone is not enough: a typed site must match as well.
    EXPECT_FALSE(matches(L"Open", L"Bern", L"Open", L"Basel"));
}

// Search may take shortcuts through indexes, so each mask's answer is compared with the plain
// rule, MatchesHeader applied to every header in turn. Position search, booster and sorting follow
// on the same 60 games.
TEST(NativeGameDatabase, SearchAgreesWithTheHeaderRule)
{
    TempFolder folder;
    CNativeGameDatabase database;
    database.Open(folder.File("s.krh"), true, false);
    const wchar_t* names[] = {L"Smith, John", L"Doe, Jane",      L"Smithers, Al",       L"Roe, Rick",
                              L"NN",          L"van Wely, Loek", L"DE LA VILLA, Jesus", L"\u00D8lund, Eva"};
    // Games take these in turn, so 1. e4 c5 is played in games 0, 4, 8 and so on.
    const char* openings[][2] = {{"e2e4", "c7c5"}, {"d2d4", "d7d5"}, {"e2e4", "e7e5"}, {"c2c4", "e7e5"}};
    std::mt19937 random(3);
    for (int i = 0; i < 60; ++i) {
        CGame game = PlainGame(names[random() % 8], names[random() % 8],
                               GameResultFromNumber(static_cast<int>(random() % 4) - 1),
                               {openings[i % 4][0], openings[i % 4][1]});
        CGameHeader header = game.GetHeader();
        header.m_whiteElo = 2300 + static_cast<int>(random() % 400);
        // About one game in five leaves Black unrated, so the rating mask also meets the value 0.
        header.m_blackElo = random() % 5 == 0 ? 0 : 2300 + static_cast<int>(random() % 400);
        header.m_date = CDateRecord(1990 + static_cast<int>(random() % 20), 1, 1);
        // Every seventh game has no ECO code, which the code range must cope with.
        header.m_eco = i % 7 == 0 ? L"" : (i % 2 == 0 ? L"B20" : L"D35");
        header.m_event.m_name = i % 3 == 0 ? L"Wijk aan Zee" : L"Open";
        header.m_round[0] = i % 9;
        game.SetHeader(header);
        database.AppendGame(game);
    }
    std::vector<CHeaderSearchMask> masks(8);
    masks[0].m_white = L"smith";
    masks[1].m_white = L"smith";
    masks[1].m_ignoreColours = true;
    masks[1].m_results = kMaskWhiteWins;
    masks[2].m_ratingMin = 2500;
    masks[2].m_ratingMode = kRatingEither;
    masks[3].m_ecoFrom = L"C00";
    masks[4].m_yearFrom = 1995;
    masks[4].m_yearTo = 2000;
    masks[5].SetEvent(L"WIJK");
    masks[6].m_round = 5;
    masks[7].m_black = L"Doe";
    masks[7].m_results = kMaskDraw | kMaskBlackWins;
    // Names in any letter case, whole and in part.
    const std::pair<const wchar_t*, bool> typed[] = {
        {L"nn", false},      {L"N", true},         {L"VAN W", false},       {L"de la villa", true},
        {L"\u00F8L", false}, {L"smith, j", false}, {L"SMITHERS, AL", true}, {L"roe, rick", true},
    };
    // Each typed name gives two masks, one asking for White and one for Black, so 16 are added to
    // the first eight.
    for (const auto& [name, ignoreColours] : typed) {
        CHeaderSearchMask mask;
        mask.m_white = name;
        mask.m_ignoreColours = ignoreColours;
        masks.push_back(mask);
        mask.m_white.clear();
        mask.m_black = name;
        masks.push_back(mask);
    }
    // The last mask already asks for "roe, rick" as Black with colours ignored; White is added so
    // that one mask names both players.
    masks.back().m_white = L"smith";
    for (size_t m = 0; m < masks.size(); ++m) {
        std::vector<int> expected;
        for (int i = 0; i < database.GetGameCount(); ++i) {
            CGameHeader header;
            database.ReadHeader(header, i);
            if (masks[m].MatchesHeader(header)) expected.push_back(i);
        }
        const auto found = database.Search(masks[m]);
        std::vector<int> got;
        for (int i = 0; i < found->GetCount(); ++i)
            got.push_back(found->GetAt(i));
        EXPECT_EQ(got, expected) << "mask " << m;
        // An empty expected list would make the comparison above pass without testing anything.
        EXPECT_FALSE(expected.empty()) << "mask " << m;
    }

    // Position search: every game with 1. e4 c5 and only those.
    CHeaderSearchMask position;
    position.m_positionSearch = true;
    position.m_position = CPosition(L"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2");
    const auto found = database.Search(position);
    // 60 games with four openings in turn: 60 / 4 = 15 have this one, at numbers divisible by 4.
    ASSERT_EQ(found->GetCount(), 15);
    for (int i = 0; i < found->GetCount(); ++i)
        EXPECT_EQ(found->GetAt(i) % 4, 0);

    // With a booster (written for the first 50 games only) the answer stays.
    {
        CSearchBoosterFile booster;
        booster.Open(folder.File("s.krb"), true, false);
        // Games 50 to 59 have no booster entry. Games 52 and 56 among them have the position, so
        // the search must still look at games that the booster doesn't cover.
        for (int i = 0; i < 50; ++i) {
            CGame game;
            database.ReadGame(game, i);
            booster.UpdateGame(game, i);
        }
    }
    CNativeGameDatabase boosted;
    boosted.Open(folder.File("s.krh"), false, true);
    // Without this check the comparison could pass although no booster was in use.
    ASSERT_NE(boosted.Booster(), nullptr);
    const auto viaBooster = boosted.Search(position);
    ASSERT_EQ(viaBooster->GetCount(), found->GetCount());
    for (int i = 0; i < found->GetCount(); ++i)
        EXPECT_EQ(viaBooster->GetAt(i), found->GetAt(i));

    // Sorting by White name through the name order.
    CAllGamesList all(&database);
    const auto sorted = database.SortListByColumn(all, kColumnWhite, true);
    std::wstring previous;
    for (int i = 0; i < sorted->GetCount(); ++i) {
        CGameHeader header;
        database.ReadHeader(header, sorted->GetAt(i));
        // Wide strings compare by character code, so capitals come before small letters: "DE LA
        // VILLA" stands before "Doe", and "van Wely" after "Smithers". The sorted list must follow
        // the same order.
        EXPECT_LE(previous, header.m_white);
        previous = header.m_white;
    }
}

} // namespace

namespace {

// Binary mode keeps each byte as stored. A file that can't be opened gives an empty vector.
std::vector<char> FileBytes(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The same games are stored by separate appends and by bulk appends, and all eleven files must
// come out byte for byte the same.
TEST(NativeGameDatabase, BulkAppendsWriteThePlainFiles)
{
    TempFolder folder;
    const auto fill = [](CNativeGameDatabase& database) {
        database.AppendGame(PlainGame(L"Smith, John", L"Doe, Jane", GameResult::WhiteWins, {"e2e4", "c7c5"}));
        database.AppendGame(RichGame());
        for (int i = 0; i < 40; ++i) {
            CGame game = PlainGame(i % 2 ? L"Roe, Rick" : L"Doe, Jane", L"Smith, John", GameResult::Draw, {"d2d4"});
            // The tournament met again takes each game's event fields; teams
            // come and go.
            CGameHeader header = game.GetHeader();
            // Date and rounds change from game to game while the event name stays. Bulk appending
            // therefore has to leave the tournament as the last game set it, just as single
            // appends do.
            header.m_event.m_date = CDateRecord(1999, 1 + i % 12, 0);
            header.m_event.m_rounds = i;
            // Every third game has a White team, Tigers and Lions by turns, and the games between
            // have none.
            if (i % 3 == 0) header.m_whiteTeam.m_name = i % 2 ? L"Lions" : L"Tigers";
            game.SetHeader(header);
            database.AppendGame(game);
        }
    };
    {
        CNativeGameDatabase plain;
        plain.Open(folder.File("plain.krh"), true, false);
        fill(plain);
        // Each family gets the same games three times, 126 in all. Here the first two rounds are
        // written singly and the third in bulk; the other family does it the other way round, so
        // both switch between the ways.
        fill(plain);
        CNativeGameDatabase bulk;
        bulk.Open(folder.File("bulk.krh"), true, false);
        bulk.BeginBulkAppend();
        fill(bulk);
        ExpectSameGame(bulk, 1, RichGame()); // reads see the appends held back
        fill(bulk);
        bulk.EndBulkAppend();
        fill(bulk); // held back until closing
        // No EndBulkAppend follows: closing at the end of the block must write what is held back,
        // and the files are compared only after that.
        plain.BeginBulkAppend();
        fill(plain);
    }
    for (const char* extension : {"krh", "krp", "krt", "kre", "krs", "krc", "krj", "krg", "kra", "cit", "cib"}) {
        const std::string name = std::string(".") + extension;
        EXPECT_EQ(FileBytes(folder.File(("plain" + name).c_str())), FileBytes(folder.File(("bulk" + name).c_str())))
            << extension;
    }
}

} // namespace
