#include "databases/native/NativeGameDatabase.h"

#include "core/chess/MoveEntryAction.h"
#include "core/tests/GameFormTestGame.h"
#include "core/tests/MoveTreeCompare.h"
#include "databases/HeaderSearchMask.h"
#include "databases/native/NativeAnnotations.h"
#include "platform/MemFile.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(RecordBytes(a[i]->m_annotations), RecordBytes(b[i]->m_annotations)) << "node " << i;
}

// The cross index agrees with one rebuilt from the records.
void ExpectCrossIndexCurrent(CNativeGameDatabase& database)
{
    CMemFile slotStream;
    CMemFile chainStream;
    CBlockFile slots(kSlotBlockSize);
    CBlockFile chains(kChainBlockSize);
    slots.OpenStream(slotStream, true, L"cit");
    chains.OpenStream(chainStream, true, L"cib");
    CCrossIndex(slots, chains).RebuildCrossIndex(database.HeaderFile(), nullptr, nullptr);
    for (const int kind : {kCrossPlayers, kCrossTournaments}) {
        const int names =
            kind == kCrossPlayers ? database.PlayerFile().GetSlotCount() : database.TournamentFile().GetSlotCount();
        for (int name = 0; name < names; ++name) {
            std::vector<int> current;
            std::vector<int> rebuilt;
            CCrossIndex::CollectCrossIndexGames({name}, kind, current, database.CrossSlots(), database.CrossChains(),
                                                nullptr, nullptr, {}, false);
            CCrossIndex::CollectCrossIndexGames({name}, kind, rebuilt, slots, chains, nullptr, nullptr, {}, false);
            EXPECT_EQ(current, rebuilt) << "kind " << kind << " name " << name;
        }
    }
}

CGame PlainGame(const wchar_t* white, const wchar_t* black, int result, std::initializer_list<const char*> moves)
{
    CGame game;
    CGameHeader header;
    header.m_white = white;
    header.m_black = black;
    header.m_result = result;
    header.m_event.m_name = L"Open";
    header.m_date = CDateRecord(1999, 4, 0);
    header.m_eco = L"B20";
    game.SetHeader(header);
    Play(game, moves);
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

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

TEST(NativeGameDatabase, ScenarioAgainstAModel)
{
    TempFolder folder;
    const std::wstring path = folder.File("games.krh");
    CNativeGameDatabase database;
    database.Open(path, true, false);
    EXPECT_EQ(database.GetGameCount(), 0);
    EXPECT_EQ(database.HeaderFile().GetRecordCount(), 1);
    for (const char* name : {"games.kra", "games.cit", "games.cib", "games.krp", "games.krj"})
        EXPECT_TRUE(folder.Has(name)) << name;
    for (const char* name : {"games.krb", "games.krgi", "games.rb0"})
        EXPECT_FALSE(folder.Has(name)) << name;

    std::vector<CGame> model;
    const auto check = [&] {
        ASSERT_EQ(database.GetGameCount(), static_cast<int>(model.size()));
        for (size_t i = 0; i < model.size(); ++i)
            ExpectSameGame(database, static_cast<int>(i), model[i]);
        ExpectCrossIndexCurrent(database);
    };
    model.push_back(PlainGame(L"Smith, John", L"Doe, Jane", kResultWhiteWins, {"e2e4", "c7c5"}));
    model.push_back(RichGame());
    model.push_back(PlainGame(L"Doe, Jane", L"Smith, John", kResultUnknown, {"d2d4"}));
    for (size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(database.AppendGame(model[i]), static_cast<int>(i));
    check();
    CGameHeader header;
    database.ReadHeader(header, 2);
    EXPECT_EQ(header.m_result, kResultUnknown); // stored as 255

    // A growing replace of the first game, then annotations for the plain
    // third one (its block goes in before nothing), then a shrinking one.
    CGame longer = PlainGame(L"Smith, John", L"Roe, Richard", kResultDraw, {});
    std::mt19937 random(5);
    for (int ply = 0; ply < 300; ++ply) {
        std::vector<ChessMove> moves;
        CPosition position = longer.GetCurrentPosition();
        position.GetLegalMoves(moves);
        if (moves.empty()) break;
        longer.EnterMove(moves[random() % moves.size()]);
    }
    longer.GoToNode(longer.GetMainLine(), 0);
    model[0] = std::move(longer);
    database.ReplaceGame(model[0], 0);
    check();
    model[0].GetMainLine()[0].m_annotations.SetTextAfter(std::wstring(3000, L'x'), 0);
    database.ReplaceGame(model[0], 0);
    check();
    model[2].GetMainLine()[0].m_annotations.SetSymbol(1);
    database.ReplaceGame(model[2], 2);
    check();
    model[1] = PlainGame(L"Short, Nigel", L"Doe, Jane", kResultBlackWins, {"c2c4"});
    database.ReplaceGame(model[1], 1);
    check();

    // Header replace and deletion marks.
    CGameHeader renamed = model[2].GetHeader();
    renamed.m_white = L"Carlsen, Magnus";
    model[2].SetHeader(renamed);
    database.ReplaceHeader(renamed, 2);
    check();
    database.DeleteGame(1);
    database.ReadHeader(header, 1);
    EXPECT_EQ(header.m_deleted, 1);
    database.DeleteGame(1);
    database.ReadHeader(header, 1);
    EXPECT_EQ(header.m_deleted, 0);

    model.push_back(RichGame());
    database.AppendGame(model.back());
    database.DeleteGame(0);
    database.DeleteGame(2);
    std::vector<int> removed;
    database.Compact(removed, nullptr);
    EXPECT_EQ(removed, (std::vector<int>{0, 2}));
    model.erase(model.begin() + 2);
    model.erase(model.begin());
    check(); // the moved games keep their annotations
    EXPECT_FALSE(folder.Has("games.krh.compacting"));

    // Reopened from disk, read-only.
    CNativeGameDatabase reopened;
    reopened.Open(path, false, true);
    EXPECT_TRUE(reopened.IsReadOnly());
    ASSERT_EQ(reopened.GetGameCount(), 2);
    ExpectSameGame(reopened, 1, model[1]);
    std::vector<std::wstring> players;
    reopened.GetPlayerNames(players);
    EXPECT_NE(std::find(players.begin(), players.end(), L"Short, Nigel"), players.end());
}

TEST(NativeGameDatabase, ReadOnlyOpenWritesNothing)
{
    TempFolder folder;
    const std::wstring path = folder.File("ro.krh");
    {
        CNativeGameDatabase database;
        database.Open(path, true, false);
        database.AppendGame(PlainGame(L"A, B", L"C, D", kResultDraw, {"e2e4"}));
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

TEST(NativeGameDatabase, SearchAgreesWithTheHeaderRule)
{
    TempFolder folder;
    CNativeGameDatabase database;
    database.Open(folder.File("s.krh"), true, false);
    const wchar_t* names[] = {L"Smith, John", L"Doe, Jane", L"Smithers, Al", L"Roe, Rick"};
    const char* openings[][2] = {{"e2e4", "c7c5"}, {"d2d4", "d7d5"}, {"e2e4", "e7e5"}, {"c2c4", "e7e5"}};
    std::mt19937 random(3);
    for (int i = 0; i < 60; ++i) {
        CGame game = PlainGame(names[random() % 4], names[random() % 4], static_cast<int>(random() % 4) - 1,
                               {openings[i % 4][0], openings[i % 4][1]});
        CGameHeader header = game.GetHeader();
        header.m_whiteElo = 2300 + static_cast<int>(random() % 400);
        header.m_blackElo = random() % 5 == 0 ? 0 : 2300 + static_cast<int>(random() % 400);
        header.m_date = CDateRecord(1990 + static_cast<int>(random() % 20), 1, 1);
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
        EXPECT_FALSE(expected.empty()) << "mask " << m;
    }

    // Position search: every game with 1. e4 c5 and only those.
    CHeaderSearchMask position;
    position.m_positionSearch = true;
    position.m_position = CPosition(L"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2");
    const auto found = database.Search(position);
    ASSERT_EQ(found->GetCount(), 15);
    for (int i = 0; i < found->GetCount(); ++i)
        EXPECT_EQ(found->GetAt(i) % 4, 0);

    // With a booster (written for the first 50 games only) the answer stays.
    {
        CSearchBoosterFile booster;
        booster.Open(folder.File("s.krb"), true, false);
        for (int i = 0; i < 50; ++i) {
            CGame game;
            database.ReadGame(game, i);
            booster.UpdateGame(game, i);
        }
    }
    CNativeGameDatabase boosted;
    boosted.Open(folder.File("s.krh"), false, true);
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
        EXPECT_LE(previous, header.m_white);
        previous = header.m_white;
    }
}

} // namespace

namespace {

std::vector<char> FileBytes(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(NativeGameDatabase, BulkAppendsWriteThePlainFiles)
{
    TempFolder folder;
    const auto fill = [](CNativeGameDatabase& database) {
        database.AppendGame(PlainGame(L"Smith, John", L"Doe, Jane", kResultWhiteWins, {"e2e4", "c7c5"}));
        database.AppendGame(RichGame());
        for (int i = 0; i < 40; ++i)
            database.AppendGame(PlainGame(i % 2 ? L"Roe, Rick" : L"Doe, Jane", L"Smith, John", kResultDraw, {"d2d4"}));
    };
    {
        CNativeGameDatabase plain;
        plain.Open(folder.File("plain.krh"), true, false);
        fill(plain);
        CNativeGameDatabase bulk;
        bulk.Open(folder.File("bulk.krh"), true, false);
        bulk.BeginBulkAppend();
        fill(bulk);
        bulk.EndBulkAppend();
        fill(bulk); // held back until closing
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
