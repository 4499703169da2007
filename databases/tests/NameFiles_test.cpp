/*
 * Checks the records of the name files and the files that store them: byte layouts, sort order and
 * the count of games each record carries, with in-memory streams in place of disk files. AddGame
 * returns the slot of a matching record, whose count goes up, or of a newly stored one; that slot
 * number is what ReadRecordAt and RemoveGame take. Several tests therefore build a record from a
 * name or an event, add it twice and compare slots and counts. The expected offsets and sizes are
 * plain numbers, so a change to an Encode layout must be made here too.
 */
#include "databases/native/NameFiles.h"

#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <climits>

using namespace talvorn;

namespace {

template <class File>
void OpenFresh(File& file, CMemFile& stream)
{
    // With true the stream starts as a new, empty name file; the 28 bytes checked below are what
    // this call alone writes.
    file.OpenStream(stream, true, L"names");
}

// The five name files, fresh, in memory.
struct NameFileSet {
    // Declared before the files so that the streams are destroyed after them: members go in
    // reverse order of declaration, and the files are opened on these streams.
    CMemFile streams[5];
    CPlayerFile players;
    CTournamentFile tournaments;
    CTeamFile teams;
    CSourceFile sources;
    CAnnotatorFile annotators;
    NameFileSet()
    {
        OpenFresh(players, streams[0]);
        OpenFresh(tournaments, streams[1]);
        OpenFresh(teams, streams[2]);
        OpenFresh(sources, streams[3]);
        OpenFresh(annotators, streams[4]);
    }
};

PlayerRecord PlayerNamed(const wchar_t* name)
{
    PlayerRecord record;
    record.SetFromName(name);
    return record;
}

TEST(NameFiles, FreshFilesHaveTheKindsDataLength)
{
    NameFileSet files;
    // The binding goes by position, so it must list the members in the order NameFileSet declares
    // them. It is a reference, so the tests work on the set itself.
    auto& [streams, players, tournaments, teams, sources, annotators] = files;
    const int lengths[] = {players.GetDataLength(), tournaments.GetDataLength(), teams.GetDataLength(),
                           sources.GetDataLength(), annotators.GetDataLength()};
    EXPECT_EQ(std::vector<int>(std::begin(lengths), std::end(lengths)), (std::vector<int>{58, 90, 63, 59, 53}));
    for (const CMemFile& stream : streams) {
        ASSERT_EQ(stream.Bytes().size(), 28u);
        EXPECT_EQ(stream.Bytes()[4], 0xFF); // root -1
        EXPECT_EQ(stream.Bytes()[8], 0xD2); // short form mark
    }
}

TEST(NameFiles, RecordsRoundTripInTheirLayouts)
{
    PlayerRecord player = PlayerNamed(L"  müller ,  hans-peter ");
    player.m_games = 7;
    // Different digits in each byte show the byte order: the low byte comes first, so byte 54
    // holds 0xCD. With the last name at 0, the first name at 30 and the count at 50, the record
    // ends at 58.
    player.m_reserved = 0xABCD;
    const std::vector<uint8_t> playerData = player.Encode();
    ASSERT_EQ(playerData.size(), 58u);
    EXPECT_EQ(playerData[0], 'm');  // trimmed, letters as typed
    EXPECT_EQ(playerData[1], 0xFC); // ü in the ANSI code page
    EXPECT_EQ(playerData[30], 'h');
    EXPECT_EQ(playerData[50], 7);
    EXPECT_EQ(playerData[54], 0xCD);
    const PlayerRecord decodedPlayer = PlayerRecord::Decode(playerData);
    EXPECT_EQ(decodedPlayer.FormatName(), L"müller, hans-peter");
    EXPECT_EQ(decodedPlayer.m_reserved, 0xABCDu);

    CGameEventInfo event;
    event.m_name = L"Tata Steel";
    event.m_site = L"Wijk aan Zee";
    event.m_date = CDateRecord(2023, 1, 13);
    event.m_type = 0x22;
    event.m_category = 21;
    event.m_rounds = 13;
    event.m_complete = 1;
    TournamentRecord tournament;
    tournament.SetFromEvent(event);
    // Replaces the 13 rounds taken from the event; a negative number comes back as -2 only if
    // decoding keeps the sign.
    tournament.m_rounds = -2;
    const std::vector<uint8_t> tournamentData = tournament.Encode();
    ASSERT_EQ(tournamentData.size(), 90u);
    // The packed date is year * 512 + month * 32 + day. For 13 January 2023 that is 1035821, whose
    // low 16 bits are 0xCE2D, so byte 70 holds 0x2D and byte 71 holds 0xCE. The year reaches
    // beyond these two bytes, hence the mask.
    EXPECT_EQ(tournamentData[70] | tournamentData[71] << 8, (2023 * 512 + 32 + 13) & 0xFFFF);
    EXPECT_EQ(tournamentData[79], 3);
    const TournamentRecord decodedTournament = TournamentRecord::Decode(tournamentData);
    EXPECT_EQ(decodedTournament.m_rounds, -2);
    const CGameEventInfo back = decodedTournament.GetEvent();
    EXPECT_EQ(back.m_name, event.m_name);
    EXPECT_EQ(back.m_site, event.m_site);
    EXPECT_EQ(back.m_date, event.m_date);
    EXPECT_EQ(back.m_type, 0x22);
    EXPECT_EQ(back.m_category, 21);
    EXPECT_EQ(back.m_complete, 1);

    CGameTeamInfo team{L"Dream Team", 3, 1999, 1, 200};
    TeamRecord teamRecord;
    teamRecord.SetFromTeam(team);
    const std::vector<uint8_t> teamData = teamRecord.Encode();
    ASSERT_EQ(teamData.size(), 63u);
    EXPECT_EQ(TeamRecord::Decode(teamData).GetTeam(), team);

    SourceRecord source;
    source.m_title = "A source";
    source.m_secondText = "x";
    source.m_firstDate = 5;
    source.m_secondByte = 9;
    const SourceRecord decodedSource = SourceRecord::Decode(source.Encode());
    EXPECT_EQ(source.Encode().size(), 59u);
    EXPECT_EQ(decodedSource.m_title, "A source");
    EXPECT_EQ(decodedSource.m_secondByte, 9);
    EXPECT_EQ(AnnotatorRecord().Encode().size(), 53u);

    // Negative years survive packing.
    EXPECT_EQ(UnpackNameDate(PackNameDate(CDateRecord(-50, 2, 3))), CDateRecord(-50, 2, 3));
}

TEST(NameFiles, SameHeaderTwiceSharesEverySlot)
{
    NameFileSet files;
    auto& [streams, players, tournaments, teams, sources, annotators] = files;
    CGameHeader header;
    header.m_white = L"Smith, John";
    header.m_black = L"Doe, Jane";
    header.m_event.m_name = L"Open";
    header.m_whiteTeam.m_name = L"Club";
    std::vector<int> first;
    std::vector<int> second;
    // Each pass builds its records anew from the same header, so equal slots can come only from
    // matching content. The empty source and annotator records take part too and share a slot like
    // the named ones.
    for (std::vector<int>* slots : {&first, &second}) {
        TournamentRecord tournament;
        tournament.SetFromEvent(header.m_event);
        TeamRecord team;
        team.SetFromTeam(header.m_whiteTeam);
        *slots = {players.AddGame(PlayerNamed(header.m_white.c_str())),
                  players.AddGame(PlayerNamed(header.m_black.c_str())),
                  tournaments.AddGame(tournament),
                  teams.AddGame(team),
                  sources.AddGame(SourceRecord()),
                  annotators.AddGame(AnnotatorRecord())};
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(players.ReadRecordAt(first[0]).m_games, 2u);
    EXPECT_EQ(players.ReadRecordAt(first[1]).m_games, 2u);
    EXPECT_EQ(tournaments.ReadRecordAt(first[2]).m_games, 2u);
    EXPECT_EQ(teams.ReadRecordAt(first[3]).m_games, 2u);
    EXPECT_EQ(sources.ReadRecordAt(first[4]).m_games, 2u);
    EXPECT_EQ(annotators.ReadRecordAt(first[5]).m_games, 2u);

    // Written without a blank: the same record.
    EXPECT_EQ(players.AddGame(PlayerNamed(L"Smith,John")), first[0]);
    // A letter in another case: another record, the name kept as typed.
    EXPECT_NE(players.AddGame(PlayerNamed(L"smith, john")), first[0]);
    EXPECT_NE(players.AddGame(PlayerNamed(L"SMith, John")), first[0]);

    // The count stands at 2, so the third call finds it at 0 already. It has to stay there, since
    // an unsigned count would otherwise wrap to a huge number. The slot can still be read
    // afterwards.
    teams.RemoveGame(first[3]);
    teams.RemoveGame(first[3]);
    teams.RemoveGame(first[3]);
    EXPECT_EQ(teams.ReadRecordAt(first[3]).m_games, 0u);
}

TEST(NameFiles, LongNamesAreCutAndMerge)
{
    CMemFile stream;
    CPlayerFile players;
    OpenFresh(players, stream);
    // "A" and 29 x's make 30 characters before the names differ. The record keeps 29, "A" and 28
    // x's, so "one" and "two" are both cut off and the two players become one record.
    const std::wstring base(29, L'x');
    const int slot = players.AddGame(PlayerNamed((L"A" + base + L"one, Max").c_str()));
    EXPECT_EQ(players.AddGame(PlayerNamed((L"A" + base + L"two, Max").c_str())), slot);
    const PlayerRecord record = players.ReadRecordAt(slot);
    EXPECT_EQ(record.m_last.size(), 29u);
    EXPECT_EQ(record.m_games, 2u);
}

TEST(NameFiles, TournamentsByYearDescendingAndRefreshed)
{
    CMemFile stream;
    CTournamentFile tournaments;
    OpenFresh(tournaments, stream);
    CGameEventInfo event;
    event.m_name = L"Hastings";
    event.m_site = L"Hastings ENG";
    event.m_date = CDateRecord(1995, 0, 0);
    TournamentRecord early;
    early.SetFromEvent(event);
    event.m_date = CDateRecord(1996, 0, 0);
    TournamentRecord late;
    late.SetFromEvent(event);
    const int earlySlot = tournaments.AddGame(early);
    const int lateSlot = tournaments.AddGame(late);
    EXPECT_NE(earlySlot, lateSlot);
    // A negative result puts the first argument earlier, so the later year leads. The collected
    // order below shows the same, although the 1995 record was added first.
    EXPECT_LT(TournamentRecord::Compare(late, early), 0);
    std::vector<int32_t> order;
    tournaments.CollectInOrder(order);
    EXPECT_EQ(order, (std::vector<int32_t>{lateSlot, earlySlot}));

    // Same year, title and site but new type and rounds: the same
    // tournament, refreshed from the latest game.
    event.m_type = 3;
    event.m_rounds = 9;
    TournamentRecord refreshed;
    refreshed.SetFromEvent(event);
    EXPECT_EQ(tournaments.AddGame(refreshed), lateSlot);
    const TournamentRecord stored = tournaments.ReadRecordAt(lateSlot);
    // The count carries on from the stored record, while type and rounds come from the one just
    // added.
    EXPECT_EQ(stored.m_games, 2u);
    EXPECT_EQ(stored.m_type, 3);
    EXPECT_EQ(stored.m_rounds, 9);
}

TEST(NameFiles, ComparatorsDoNotOverflow)
{
    TeamRecord low;
    TeamRecord high;
    // Comparing by subtraction would fail here: INT_MIN - INT_MAX wraps to 1 in 32 bits and gives
    // the wrong sign.
    low.m_edition = INT_MIN;
    high.m_edition = INT_MAX;
    EXPECT_LT(TeamRecord::Compare(low, high), 0);
    EXPECT_GT(TeamRecord::Compare(high, low), 0);
    // Equal editions leave the decision to the year; further down, equal years leave it to the
    // season flag.
    high.m_edition = INT_MIN;
    low.m_year = INT_MIN;
    high.m_year = 1;
    EXPECT_LT(TeamRecord::Compare(low, high), 0);
    high.m_year = INT_MIN;
    high.m_season = true;
    EXPECT_GT(TeamRecord::Compare(low, high), 0); // a season first

    TournamentRecord old;
    TournamentRecord young;
    // Each packed date still fits 32 bits, at about 2.048 billion either side of zero, but their
    // difference of about 4.096 billion does not, so these too must be compared without
    // subtracting.
    old.m_date = PackNameDate(CDateRecord(-4000000, 0, 0));
    young.m_date = PackNameDate(CDateRecord(4000000, 0, 0));
    EXPECT_LT(TournamentRecord::Compare(young, old), 0);
    EXPECT_GT(TournamentRecord::Compare(old, young), 0);
}

TEST(NameFiles, TopNameListsKeepThe256WithMostGames)
{
    CMemFile stream;
    CPlayerFile players;
    OpenFresh(players, stream);
    // Player i gets i + 1 games; players 0 .. 43 fall out.
    for (int i = 0; i < 300; ++i) {
        PlayerRecord record;
        // 7 and 300 share no factor, so i * 7 % 300 yields each number from 0 to 299 once, in
        // scattered order. Starting at 1000 keeps the names equally long, so sorting them as text
        // also sorts them by number.
        record.m_last = "P" + std::to_string(1000 + (i * 7) % 300);
        record.m_first = "F";
        record.m_games = static_cast<uint32_t>((i * 7) % 300);
        players.AddGame(record);
    }
    // The nameless record takes one of the 256 places and is then left out of the list. That is
    // why 255 names come back, P1045 to P1299.
    PlayerRecord empty;
    empty.m_games = 5000;
    players.AddGame(empty); // most games, but no name
    // The old entry must be gone after the call: the list is replaced, not appended to.
    std::vector<std::wstring> names{L"stale"};
    players.GetPlayerNames(names);
    ASSERT_EQ(names.size(), 255u);
    EXPECT_EQ(names.front(), L"P1045, F");
    EXPECT_EQ(names.back(), L"P1299, F");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    CMemFile tournamentStream;
    CTournamentFile tournaments;
    OpenFresh(tournaments, tournamentStream);
    // Titles are added out of order, two events share a site and one site has blanks around it.
    // The lists must come back sorted, with Moscow once and Kiev trimmed.
    for (const auto& [title, site] : {std::pair{L"B", L"Moscow"}, {L"A", L"Moscow"}, {L"C", L" Kiev "}}) {
        CGameEventInfo event;
        event.m_name = title;
        event.m_site = site;
        TournamentRecord record;
        record.SetFromEvent(event);
        tournaments.AddGame(record);
    }
    tournaments.GetEventNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"B", L"C"}));
    tournaments.GetSiteNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Kiev", L"Moscow"}));
}

} // namespace
