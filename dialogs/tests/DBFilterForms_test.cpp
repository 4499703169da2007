// The database filter sheet's values: mask <-> pages, the online database's
// fixed fields, the name lists fetched once, and the clear command's enabling.
#include "dialogs/DBFilterForms.h"

#include "databases/GameDatabase.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

// Counts the name fetches; everything else is never reached.
class CNamesDatabase : public CGameDatabase {
public:
    int GetGameCount() override { return 0; }
    void ReadHeader(CGameHeader&, int) override { }
    void ReadGame(CGame&, int) override { }
    int AppendGame(const CGame&) override { return 0; }
    void ReplaceGame(const CGame&, int) override { }
    void ReplaceHeader(const CGameHeader&, int) override { }
    void DeleteGame(int) override { }
    void GetPlayerNames(std::vector<std::wstring>& names) override
    {
        // Counted before the list is filled, so a repeated fetch shows up in the number even
        // though it returns the same two names.
        ++m_players;
        names = {L"Anand", L"Carlsen"};
    }
    void GetEventNames(std::vector<std::wstring>& names) override
    {
        ++m_events;
        names = {L"Wijk"};
    }
    void GetSiteNames(std::vector<std::wstring>& names) override
    {
        ++m_sites;
        names = {L"Linares"};
    }
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask&) override { return nullptr; }
    bool IsReadOnly() override { return true; }
    int64_t GetModificationTime() override { return 0; }
    bool HasCapability(int) override { return false; }
    std::wstring GetPath() override { return L"names.pgn"; }

    // Read directly by the test. A new database object starts each counter at 0 and nothing resets
    // them, so the numbers are totals for the whole test.
    int m_players = 0;
    int m_events = 0;
    int m_sites = 0;
};

} // namespace

TEST(DBFilterForms, GamePageTrimsNamesAndKeepsTheEventsLowerCaseCopy)
{
    // Blanks at either end go, the tab before Carlsen included, while the inner spaces of "Wijk
    // aan ZEE" stay.
    CDBFilterGameValues values;
    values.m_white = L"  Anand ";
    values.m_black = L"\tCarlsen";
    values.m_ignoreColours = true;
    values.m_event = L" Wijk aan ZEE ";
    values.m_site = L" Linares  ";
    CHeaderSearchMask mask;
    values.ToMask(mask);
    EXPECT_EQ(mask.m_white, L"Anand");
    EXPECT_EQ(mask.GetBlack(), L"Carlsen");
    EXPECT_TRUE(mask.m_ignoreColours);
    EXPECT_EQ(mask.GetEvent(), L"Wijk aan ZEE");
    // The copy is made from the trimmed text: " Wijk aan ZEE " gives "wijk aan zee", without the
    // outer spaces.
    EXPECT_EQ(mask.GetEventLower(), L"wijk aan zee");
    EXPECT_EQ(mask.GetSite(), L"Linares");

    const CDBFilterGameValues back = CDBFilterGameValues::FromMask(mask);
    EXPECT_EQ(back.m_white, L"Anand");
    EXPECT_EQ(back.m_event, L"Wijk aan ZEE");
    EXPECT_TRUE(back.m_ignoreColours);
    EXPECT_TRUE(back.HasText());
    EXPECT_FALSE(CDBFilterGameValues().HasText());
}

TEST(DBFilterForms, ExtendedPageRoundTripsAndUpperCasesTheEcoRange)
{
    CDBFilterExtendedValues values;
    values.m_ratingFrom = L"2500";
    values.m_ratingTo = L"2800";
    values.m_yearFrom = L"1990";
    values.m_ecoFrom = L"b20";
    values.m_ecoTo = L"b99";
    // Only this box is unticked. The two others begin ticked, which is why the mask below holds
    // the bits of both wins, 1 | 4 = 5.
    values.m_draw = false;
    values.m_modeIndex = 3;
    values.m_position = true;
    CHeaderSearchMask mask;
    values.ToMask(mask, false);
    EXPECT_EQ(mask.m_ecoFrom, L"B20");
    EXPECT_EQ(mask.m_ecoTo, L"B99");
    EXPECT_EQ(mask.m_ratingMin, 2500);
    EXPECT_EQ(mask.m_ratingMax, 2800);
    EXPECT_EQ(mask.m_yearFrom, 1990);
    // The year field was never filled: empty text is stored as 0, and 0 is shown as empty text
    // again further down.
    EXPECT_EQ(mask.m_yearTo, 0);
    EXPECT_EQ(mask.m_results, kMaskBlackWins | kMaskWhiteWins);
    EXPECT_EQ(mask.m_ratingMode, kRatingBlack);
    EXPECT_TRUE(mask.m_positionSearch);

    const CDBFilterExtendedValues back = CDBFilterExtendedValues::FromMask(mask, false);
    EXPECT_EQ(back.m_ratingTo, L"2800");
    EXPECT_EQ(back.m_yearTo, L"");
    EXPECT_EQ(back.m_ecoFrom, L"B20");
    EXPECT_EQ(back.m_modeIndex, 3);
    EXPECT_TRUE(back.m_blackWins);
    EXPECT_FALSE(back.m_draw);
    EXPECT_TRUE(back.m_position);
}

TEST(DBFilterForms, ResultBoxesAndModeFallback)
{
    // Each box adds a bit of its own: Black wins 1, draw 2, White wins 4, so all three make 7.
    const struct {
        bool blackWins, draw, whiteWins;
        int bits;
    } cases[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
                 {false, false, true, 4},  {true, true, true, 7}};
    for (const auto& c : cases) {
        CDBFilterExtendedValues values;
        values.m_blackWins = c.blackWins;
        values.m_draw = c.draw;
        values.m_whiteWins = c.whiteWins;
        values.m_modeIndex = -1; // nothing selected: the first item's mode
        CHeaderSearchMask mask;
        // Starts away from the expected mode, so that a fallback really written can be told from a
        // field left untouched.
        mask.m_ratingMode = kRatingWhite;
        values.ToMask(mask, false);
        EXPECT_EQ(mask.m_results, c.bits);
        EXPECT_EQ(mask.m_ratingMode, kRatingBoth);
    }
}

TEST(DBFilterForms, OnlineDatabaseStoresNeitherEcoNorMaximumAndSearchesBothRatings)
{
    // The mask brings values the online pages do not offer. FromMask hides them: both texts are
    // empty and the mode is the first item.
    CHeaderSearchMask mask;
    mask.m_ecoFrom = L"A00";
    mask.m_ratingMax = 2700;
    mask.m_ratingMode = kRatingWhite;
    CDBFilterExtendedValues shown = CDBFilterExtendedValues::FromMask(mask, true);
    EXPECT_EQ(shown.m_ecoFrom, L"");
    EXPECT_EQ(shown.m_ratingTo, L"");
    EXPECT_EQ(shown.m_modeIndex, 0);

    // All four are filled in, but only the minimum arrives as typed. The ECO code is skipped, so
    // A00 stays and no C42 appears; the maximum is overwritten with 0 instead of 2900; mode index
    // 2 still gives both ratings.
    shown.m_ecoFrom = L"c42";
    shown.m_ratingTo = L"2900";
    shown.m_ratingFrom = L"2400";
    shown.m_modeIndex = 2;
    shown.ToMask(mask, true);
    EXPECT_EQ(mask.m_ecoFrom, L"A00"); // left as it was
    EXPECT_EQ(mask.m_ratingMax, 0);
    EXPECT_EQ(mask.m_ratingMin, 2400);
    EXPECT_EQ(mask.m_ratingMode, kRatingBoth);
}

TEST(DBFilterForms, NameListsAreFetchedOncePerSheetAndPlayersAreShared)
{
    CNamesDatabase database;
    // The lists work on a pointer to the database, so it is declared first and outlives them.
    CFilterNameLists lists(&database);
    EXPECT_FALSE(lists.IsLoaded(CFilterNameLists::kPlayers));
    EXPECT_EQ(lists.Names(CFilterNameLists::KindOfControl(kFilterWhite)).size(), 2u);
    lists.Names(CFilterNameLists::KindOfControl(kFilterWhite));
    // White and Black map to the same kind. This third request is answered from the first fetch,
    // and m_players stays at 1.
    EXPECT_EQ(lists.Names(CFilterNameLists::KindOfControl(kFilterBlack))[1], L"Carlsen");
    EXPECT_EQ(database.m_players, 1);
    // Kinds are loaded separately: asking for players fetches no events.
    EXPECT_EQ(database.m_events, 0);
    lists.Names(CFilterNameLists::KindOfControl(kFilterEvent));
    lists.Names(CFilterNameLists::KindOfControl(kFilterEvent));
    EXPECT_EQ(lists.Names(CFilterNameLists::KindOfControl(kFilterSite))[0], L"Linares");
    EXPECT_EQ(database.m_events, 1);
    EXPECT_EQ(database.m_sites, 1);

    // Without a database a request gives an empty list.
    CFilterNameLists none;
    EXPECT_TRUE(none.Names(CFilterNameLists::kSites).empty());
}

TEST(DBFilterForms, ClearIsEnabledByShownTextsThenCriteriaThenMedals)
{
    // A null page pointer means there are no shown values for that page, so the mask decides for
    // it.
    CHeaderSearchMask empty;
    EXPECT_FALSE(FilterHasSomethingToClear(empty, nullptr, nullptr, 0));
    // medals only
    EXPECT_TRUE(FilterHasSomethingToClear(empty, nullptr, nullptr, 0x10));

    CHeaderSearchMask named;
    named.m_white = L"Tal";
    EXPECT_TRUE(FilterHasSomethingToClear(named, nullptr, nullptr, 0));
    // the page's window shows what counts, not the mask
    const CDBFilterGameValues cleared;
    EXPECT_FALSE(FilterHasSomethingToClear(named, &cleared, nullptr, 0));

    const struct {
        // Lambdas without captures convert to plain function pointers. Each sets one criterion on
        // a new mask, which shows that it is enough alone.
        void (*set)(CHeaderSearchMask&);
    } criteria[] = {
        {[](CHeaderSearchMask& m) { m.m_ecoTo = L"E99"; }}, {[](CHeaderSearchMask& m) { m.m_ratingMin = 1; }},
        {[](CHeaderSearchMask& m) { m.m_yearTo = 2000; }},  {[](CHeaderSearchMask& m) { m.m_results = kMaskDraw; }},
        {[](CHeaderSearchMask& m) { m.m_positionSearch = true; }},
    };
    for (const auto& c : criteria) {
        CHeaderSearchMask mask;
        c.set(mask);
        EXPECT_TRUE(FilterHasSomethingToClear(mask, nullptr, nullptr, 0));
        // Default values have empty texts and all results ticked. Given as the shown page, they
        // outweigh the criterion in the mask.
        const CDBFilterExtendedValues shownEmpty;
        EXPECT_FALSE(FilterHasSomethingToClear(mask, nullptr, &shownEmpty, 0));
    }
    CDBFilterExtendedValues shown;
    // An unticked result narrows the search, so it counts as something to clear although every
    // text is empty.
    shown.m_whiteWins = false;
    EXPECT_TRUE(FilterHasSomethingToClear(empty, nullptr, &shown, 0));
}
