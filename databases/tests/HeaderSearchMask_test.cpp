/*
 * Exercises a search filter for chess game headers: which headers pass it, when it counts as
 * restricting anything, and what bytes it reads and writes. Most tests set the public fields of a
 * mask, build a CGameHeader and ask MatchesHeader for a yes or no. The stream tests send a mask
 * through a CMemFile, either out and back with Save and Load or one way with WriteOnlineQuery,
 * whose output is compared byte for byte. Each test builds its own masks, so no state passes
 * between them.
 */
#include "databases/HeaderSearchMask.h"

#include "core/util/BinaryStream.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

// Ratings left out stay 0, which the rating tests below rely on as a player without a rating.
CGameHeader Header(const wchar_t* white, const wchar_t* black, GameResult result, int whiteElo = 0, int blackElo = 0)
{
    CGameHeader header;
    header.m_white = white;
    header.m_black = black;
    header.SetResult(result);
    header.m_whiteElo = whiteElo;
    header.m_blackElo = blackElo;
    return header;
}

TEST(HeaderSearchMask, DefaultsAndReset)
{
    CHeaderSearchMask mask;
    EXPECT_FALSE(mask.IsAnyCriterionSet());
    EXPECT_FALSE(mask.IsResultRestricted());
    // Even a game with blank names and no result passes a default mask.
    EXPECT_TRUE(mask.MatchesHeader(Header(L"", L"", GameResult::Ongoing)));
    EXPECT_EQ(mask.m_position, CPosition(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));

    // Differs from the default start position, so the check after Reset can tell a kept position
    // from a restored default.
    const CPosition other(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    mask.m_position = other;
    mask.m_round = 5;
    mask.SetEvent(L"  Open ");
    mask.m_enabled = false;
    // Criteria still count while the mask is disabled; m_enabled does not enter into this answer.
    EXPECT_TRUE(mask.IsAnyCriterionSet());
    mask.Reset();
    EXPECT_FALSE(mask.IsAnyCriterionSet());
    EXPECT_TRUE(mask.m_enabled);
    EXPECT_TRUE(mask.GetEvent().empty());
    EXPECT_EQ(mask.m_position, other); // Reset keeps the search position

    // Flags that do not count as criteria.
    mask.m_exactEvent = true;
    mask.m_positionSearch = true;
    EXPECT_FALSE(mask.IsAnyCriterionSet());
    // Pointers to members let one loop try each number alone on a fresh mask, so a field that
    // IsAnyCriterionSet forgot cannot hide behind another one.
    for (int32_t CHeaderSearchMask::*field : {&CHeaderSearchMask::m_eventDate, &CHeaderSearchMask::m_subRound,
                                              &CHeaderSearchMask::m_medals, &CHeaderSearchMask::m_yearTo}) {
        CHeaderSearchMask one;
        one.*field = 1;
        EXPECT_TRUE(one.IsAnyCriterionSet());
    }
}

TEST(HeaderSearchMask, ResultRestriction)
{
    struct Case {
        int bits;
        bool ignoreColours;
        bool restricted;
    };
    // With colours ignored, a win for one side stands for a win for the other. So 6 and 3, which
    // share bit 2 and hold one outer bit each, let every result through, while 5 lacks bit 2 and 2
    // lacks both outer bits, and these still restrict. With colours respected, 6 restricts too.
    const Case cases[] = {{7, false, false}, {7, true, false}, {6, true, false}, {3, true, false},
                          {6, false, true},  {5, true, true},  {2, true, true},  {0, true, true}};
    for (const Case& c : cases) {
        CHeaderSearchMask mask;
        mask.m_results = c.bits;
        mask.m_ignoreColours = c.ignoreColours;
        EXPECT_EQ(mask.IsResultRestricted(), c.restricted) << c.bits << " " << c.ignoreColours;
    }
}

TEST(HeaderSearchMask, NamesResultsAndSwappedOrientation)
{
    CHeaderSearchMask mask;
    mask.m_white = L"kasp";
    mask.m_ignoreColours = true;
    mask.m_results = kMaskWhiteWins; // the player won
    // The player had Black and won: matched swapped, result mirrored.
    EXPECT_TRUE(mask.MatchesHeader(Header(L"Anand, V", L"Kasparov, G", GameResult::BlackWins)));
    EXPECT_FALSE(mask.MatchesHeader(Header(L"Anand, V", L"Kasparov, G", GameResult::WhiteWins)));
    EXPECT_TRUE(mask.MatchesHeader(Header(L"Kasparov, G", L"Anand, V", GameResult::WhiteWins)));
    // An unfinished game fails once results are restricted, although the default mask accepts it.
    EXPECT_FALSE(mask.MatchesHeader(Header(L"Anand, V", L"Kasparov, G", GameResult::Ongoing)));
    // With colours fixed, "kasp" is tried against White only, and White here is Anand.
    mask.m_ignoreColours = false;
    EXPECT_FALSE(mask.MatchesHeader(Header(L"Anand, V", L"Kasparov, G", GameResult::BlackWins)));
    // A header name shorter than the mask name fails.
    mask.m_results = kMaskAllResults;
    EXPECT_FALSE(mask.MatchesHeader(Header(L"Kas", L"", GameResult::Draw)));
}

TEST(HeaderSearchMask, RatingModes)
{
    struct Case {
        int mode;
        int whiteElo;
        int blackElo;
        bool matches;
    };
    // The minimum is 2500 and inclusive: 2500 passes and 2499 fails. A rating of 0 fails it as
    // well, so 2600 against 0 passes for kRatingEither but not for kRatingBoth. The side that the
    // mode leaves out is ignored, as with White's 100 in the last case.
    const Case cases[] = {
        {kRatingBoth, 2600, 0, false},    {kRatingEither, 2600, 0, true}, {kRatingBoth, 2600, 2500, true},
        {kRatingBoth, 2600, 2499, false}, {kRatingWhite, 2600, 0, true},  {kRatingBlack, 2600, 0, false},
        {kRatingBlack, 100, 2700, true},
    };
    for (const Case& c : cases) {
        CHeaderSearchMask mask;
        mask.m_ratingMin = 2500;
        mask.m_ratingMode = c.mode;
        EXPECT_EQ(mask.MatchesHeader(Header(L"a", L"b", GameResult::Draw, c.whiteElo, c.blackElo)), c.matches)
            << c.mode << " " << c.whiteElo << " " << c.blackElo;
    }
    // Mode 2 means the matched player: White in the swapped orientation is
    // the header's Black.
    CHeaderSearchMask mask;
    mask.m_white = L"Carlsen";
    mask.m_ignoreColours = true;
    mask.m_ratingMin = 2800;
    mask.m_ratingMode = kRatingWhite;
    // Carlsen is Black here, so his 2850 is held against 2800. In the next check the 2850 is his
    // opponent's and his own 2000 fails.
    EXPECT_TRUE(mask.MatchesHeader(Header(L"Other", L"Carlsen", GameResult::Draw, 2000, 2850)));
    EXPECT_FALSE(mask.MatchesHeader(Header(L"Other", L"Carlsen", GameResult::Draw, 2850, 2000)));
}

TEST(HeaderSearchMask, EcoYearsEventSiteMedalsRound)
{
    CHeaderSearchMask eco;
    eco.m_ecoFrom = L"B20";
    // Only the lower end is set, so E99 passes; a game without a code fails. The first entry
    // spells out std::pair so that the list has a type and the others can be plain braces.
    for (const auto& [code, passes] : {std::pair{L"B20", true}, {L"E99", true}, {L"A99", false}, {L"", false}}) {
        CGameHeader header;
        header.m_eco = code;
        EXPECT_EQ(eco.MatchesHeader(header), passes) << code;
    }

    CHeaderSearchMask years;
    years.m_yearFrom = 1990;
    years.m_yearTo = 1995;
    // Both ends of the range belong to it. Year 0, a game without a date, fails as soon as a range
    // is set.
    for (const auto& [year, passes] : {std::pair{1990, true}, {1995, true}, {1996, false}, {0, false}}) {
        CGameHeader header;
        header.m_date = CDateRecord(year, 0, 0);
        EXPECT_EQ(years.MatchesHeader(header), passes) << year;
    }

    CHeaderSearchMask other;
    // The outer spaces and the capitals must not matter: the text has to be found inside "FIDE
    // World Cup 2021".
    other.SetEvent(L"  WORLD Cup ");
    other.m_site = L"lin";
    other.m_medals = 0x5;
    CGameHeader header;
    header.m_event.m_name = L"FIDE World Cup 2021";
    header.m_event.m_site = L"Linares ESP";
    header.m_medals = 0x7;
    EXPECT_TRUE(other.MatchesHeader(header));
    // Every medal asked for must be present: 0x7 & 0x5 gives 0x5 and passes, 0x4 & 0x5 gives only
    // 0x4 and fails.
    header.m_medals = 0x4;
    EXPECT_FALSE(other.MatchesHeader(header));

    CHeaderSearchMask round;
    round.m_round = 5;
    round.m_subRound = 2;
    CGameHeader game;
    game.m_round[0] = 5;
    game.m_round[1] = 2;
    EXPECT_TRUE(round.MatchesHeader(game));
    game.m_round[0] = 4;
    EXPECT_FALSE(round.MatchesHeader(game));
    round.m_round = 0; // any round
    // The sub-round is still compared, and 2 matches 2.
    EXPECT_TRUE(round.MatchesHeader(game));

    CHeaderSearchMask eventDate;
    eventDate.m_eventDate = 2001;
    CGameHeader dated;
    dated.m_date = CDateRecord(2001, 5, 1);
    EXPECT_TRUE(eventDate.MatchesHeader(dated)); // no event date: the game's year
    // An event date, once there, takes precedence over the game's own: 2000 is not 2001, though
    // the game was played in 2001.
    dated.m_event.m_date = CDateRecord(2000, 12, 28);
    EXPECT_FALSE(eventDate.MatchesHeader(dated));
}

TEST(HeaderSearchMask, SaveLoadKeepsCriteria)
{
    CHeaderSearchMask mask;
    // Letters outside ASCII must survive the round trip.
    mask.m_white = L"Müller, Ö";
    mask.m_black = L"b";
    mask.m_ignoreColours = true;
    mask.m_results = 3;
    mask.SetEvent(L"Wijk AAN Zee");
    mask.m_site = L"NED";
    mask.m_yearFrom = 1950;
    mask.m_yearTo = 2020;
    mask.m_ratingMin = 2200;
    mask.m_ratingMax = 2900;
    mask.m_ratingMode = 1;
    mask.m_ecoFrom = L"A00";
    mask.m_ecoTo = L"C99";
    mask.m_positionSearch = true;
    mask.m_position = CPosition(L"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    mask.m_medals = 0x30;
    mask.m_round = 9; // not stored
    CMemFile stream;
    mask.Save(stream);

    CHeaderSearchMask loaded;
    // Set beforehand to a value other than the saved 9, so that the last check shows Load leaving
    // this field alone.
    loaded.m_round = 3;
    stream.SeekToBegin();
    loaded.Load(stream);
    // Load must consume exactly what Save wrote; a field added to only one of them shows up here.
    EXPECT_EQ(stream.GetPosition(), stream.GetLength());
    EXPECT_EQ(loaded.m_white, mask.m_white);
    EXPECT_EQ(loaded.m_black, L"b");
    EXPECT_TRUE(loaded.m_ignoreColours);
    EXPECT_EQ(loaded.m_results, 3);
    EXPECT_EQ(loaded.GetEventLower(), L"wijk aan zee");
    EXPECT_EQ(loaded.m_site, L"NED");
    EXPECT_EQ(loaded.m_yearFrom, 1950);
    EXPECT_EQ(loaded.m_yearTo, 2020);
    EXPECT_EQ(loaded.m_ratingMin, 2200);
    EXPECT_EQ(loaded.m_ratingMax, 2900);
    EXPECT_EQ(loaded.m_ratingMode, 1);
    EXPECT_EQ(loaded.m_ecoFrom, L"A00");
    EXPECT_EQ(loaded.m_ecoTo, L"C99");
    EXPECT_TRUE(loaded.m_positionSearch);
    EXPECT_EQ(loaded.m_position, mask.m_position);
    EXPECT_EQ(loaded.m_medals, 0x30);
    EXPECT_EQ(loaded.m_round, 3);

    CGameHeader header;
    header.m_event.m_name = L"Tata Steel, wijk aan zee";
    // A mask with the event alone, since the names and years above would reject this header. It
    // shows that the loaded event text still works for matching, not just that it compares equal.
    CHeaderSearchMask eventOnly;
    eventOnly.SetEvent(L"Wijk AAN Zee");
    CMemFile eventStream;
    eventOnly.Save(eventStream);
    eventStream.SeekToBegin();
    CHeaderSearchMask eventLoaded;
    eventLoaded.Load(eventStream);
    EXPECT_TRUE(eventLoaded.MatchesHeader(header));
}

TEST(HeaderSearchMask, LoadOfShortOrHostileStream)
{
    // A White name claiming 4 GB, then nothing.
    const unsigned char huge[] = {1, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    CMemFile stream(huge, sizeof huge);
    CHeaderSearchMask mask;
    // The claimed length is cut to the two bytes that are left, giving "ab". Fields past the end
    // of the stream read as empty or zero, so m_results becomes 0 and not the default that allows
    // every result.
    mask.Load(stream);
    EXPECT_TRUE(mask.m_enabled);
    EXPECT_EQ(mask.m_white, L"ab");
    EXPECT_TRUE(mask.m_black.empty());
    EXPECT_EQ(mask.m_results, 0);
    EXPECT_FALSE(mask.m_positionSearch);

    CMemFile empty;
    // The same mask is loaded again, so this also shows that "ab" from the first load does not
    // linger. Even the enabled flag reads as off.
    mask.Load(empty);
    EXPECT_FALSE(mask.m_enabled);
    EXPECT_TRUE(mask.m_white.empty());
}

TEST(HeaderSearchMask, OnlineQueryBytes)
{
    CHeaderSearchMask mask;
    // The space is dropped on the way out: eight characters and the closing zero make the length 9
    // expected below.
    mask.m_white = L"Polgar, J";
    mask.m_ecoFrom = L"B20";
    mask.m_ecoTo = L"B99";
    // Only the lower ends of years and ratings are set, because the open upper ends are written
    // differently: 3000 for the year, 0 for the rating.
    mask.m_yearFrom = 1990;
    mask.m_ratingMin = 2400;
    mask.m_results = kMaskWhiteWins | kMaskDraw;
    mask.m_ignoreColours = true;
    CMemFile stream;
    mask.WriteOnlineQuery(stream);
    const std::vector<unsigned char> expected = {
        // block length 53, constant 1
        53,
        0,
        0,
        0,
        1,
        // "Polgar,J" with its zero
        9,
        0,
        0,
        0,
        'P',
        'o',
        'l',
        'g',
        'a',
        'r',
        ',',
        'J',
        0,
        // Black, event, site: empty
        1,
        0,
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        0,
        // years 1990 .. 3000, ratings 2400 .. 0
        0xC6,
        0x07,
        0,
        0,
        0xB8,
        0x0B,
        0,
        0,
        0x60,
        0x09,
        0,
        0,
        0,
        0,
        0,
        0,
        // ECO B20 = (120 + 1) * 128 = 15488, upper B99 = (199 + 1) * 128 + 127 = 25727
        0x80,
        0x3C,
        0x7F,
        0x64,
        // flags: White won, draw, always, ignore colours
        0x30,
        0x03,
        0,
        0,
    };
    // The block length does not count its own four bytes: 57 bytes in all, 53 after the length.
    EXPECT_EQ(stream.Bytes(), expected);

    mask.m_positionSearch = true;
    CMemFile withPosition;
    mask.WriteOnlineQuery(withPosition);
    // Stops the test on a wrong size, because the checks after it index into the bytes.
    ASSERT_EQ(withPosition.Bytes().size(), expected.size() + 69);
    EXPECT_EQ(withPosition.Bytes()[0], 53 + 69);
    // Offset 57 - 4 = 53 is still the first byte of the flags, so the 69 extra bytes come after
    // them. The position search turns 0x30 into 0x31.
    EXPECT_EQ(withPosition.Bytes()[expected.size() - 4], 0x31);
}

} // namespace
