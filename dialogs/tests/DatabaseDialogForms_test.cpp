// The database dialog and its filter sheet without windows: the filter
// pages' values (mask <-> pages, the online database's fixed fields, name
// lists fetched once, the clear command's enabling); the dialog's state
// (opening keeps everything when the file does not open, the filter button,
// clearing, the quick filters and applying) on a fake database and on a PGN
// file.
#include "dialogs/DBDialogState.h"
#include "dialogs/DBFilterForms.h"

#include "databases/FileFormats.h"
#include "databases/testing/StubGameDatabase.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

using namespace talvorn;

namespace {

// Sets only the fields the name, event and site criteria look at; everything else keeps the
// header's defaults.
CGameHeader Header(const wchar_t* white, const wchar_t* black, const wchar_t* event, const wchar_t* site)
{
    CGameHeader header;
    header.m_white = white;
    header.m_black = black;
    header.m_event.m_name = event;
    header.m_event.m_site = site;
    return header;
}

// Headers in memory; Search by the header rule; searches and name fetches
// counted; Search throws on demand.
class CFakeDatabase : public talvorn::testing::CStubGameDatabase {
public:
    explicit CFakeDatabase(std::wstring path) : m_path(std::move(path))
    {
        // The tests below expect these positions as game numbers. Games 0 and 1 are the same pair
        // with colours swapped, and game 3 has neither a White name nor a site.
        m_headers = {Header(L"Tal, M", L"Botvinnik, M", L"World Championship", L"Moscow"),
                     Header(L"Botvinnik, M", L"Tal, M", L"World Championship", L"Moscow"),
                     Header(L"Fischer, R", L"Spassky, B", L"World Championship", L"Reykjavik"),
                     Header(L"", L"Petrosian, T", L"Candidates", L"")};
    }
    int GetGameCount() override { return static_cast<int>(m_headers.size()); }
    // at() throws for a number outside the list instead of reading past its end.
    void ReadHeader(CGameHeader& header, int number) override { header = m_headers.at(static_cast<size_t>(number)); }
    int AppendGame(const CGame&) override { return 0; }
    void GetPlayerNames(std::vector<std::wstring>& names) override
    {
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
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask& mask) override
    {
        // Counted and recorded before the throw, so a failing search leaves its traces too.
        ++m_searches;
        m_lastMask = mask;
        if (m_throw) throw std::runtime_error("index damaged");
        // Games are added in ascending number order, the order the dialog assumes for a search's
        // result. Without a match the list is empty, not null.
        auto found = std::make_unique<CGameNumberArray>();
        for (size_t i = 0; i < m_headers.size(); ++i)
            if (mask.MatchesHeader(m_headers[i])) found->Add(static_cast<int>(i));
        return found;
    }
    std::wstring GetPath() override { return m_path; }

    std::vector<CGameHeader> m_headers;
    std::wstring m_path;
    // A copy of the mask as it reached Search, so a test can see what the dialog added to it on
    // the way.
    CHeaderSearchMask m_lastMask;
    int m_searches = 0;
    int m_players = 0;
    int m_events = 0;
    int m_sites = 0;
    // Stays in force until a test sets it back; while it is true, every search fails.
    bool m_throw = false;
};

// A null list gives an empty vector, just as an empty list does, so a comparison with no numbers
// does not tell the two apart.
std::vector<int> Numbers(const CGameIndexList* list)
{
    std::vector<int> numbers;
    for (int i = 0; list != nullptr && i < list->GetCount(); ++i)
        numbers.push_back(list->GetAt(i));
    return numbers;
}

// Restricts White only and leaves colours in force: on the fake database "Tal" finds game 0 but
// not game 1, where he has Black.
CHeaderSearchMask NamedFilter(const wchar_t* white)
{
    CHeaderSearchMask mask;
    mask.m_white = white;
    return mask;
}

} // namespace

TEST(DBFilterForms, GamePageTrimsNamesAndKeepsTheEventsLowerCaseCopy)
{
    // The padding mixes spaces and a tab, and the event has inner spaces and capitals, so trimming
    // must touch only the ends and lower-casing only the separate copy.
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
    EXPECT_EQ(mask.GetEventLower(), L"wijk aan zee");
    EXPECT_EQ(mask.GetSite(), L"Linares");

    // The page is filled from the mask, so it shows the cleaned text, not what was typed.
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
    // Typed in lower case on purpose: the mask gets "B20", and the page reads that back, so the
    // user sees upper case afterwards.
    values.m_ecoFrom = L"b20";
    values.m_ecoTo = L"b99";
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
    // No upper year was typed, so the mask holds 0, and reading it back gives an empty field, not
    // "0".
    EXPECT_EQ(mask.m_yearTo, 0);
    EXPECT_EQ(mask.m_results, kMaskBlackWins | kMaskWhiteWins);
    // Index 3 of the mode list stands for Black's rating; the index and the mask's constant are
    // translated in both directions.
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
    // None, each box alone, and all three: enough to show that the bits are independent and add up
    // to 7.
    const struct {
        bool blackWins, draw, whiteWins;
        int bits;
    } cases[] = {{false, false, false, 0},
                 {true, false, false, 1},
                 {false, true, false, 2},
                 {false, false, true, 4},
                 {true, true, true, 7}};
    for (const auto& c : cases) {
        CDBFilterExtendedValues values;
        values.m_blackWins = c.blackWins;
        values.m_draw = c.draw;
        values.m_whiteWins = c.whiteWins;
        values.m_modeIndex = -1; // nothing selected: the first item's mode
        CHeaderSearchMask mask;
        // Set to another mode first, since a mask that already held the expected one would hide a
        // missing write.
        mask.m_ratingMode = kRatingWhite;
        values.ToMask(mask, false);
        EXPECT_EQ(mask.m_results, c.bits);
        EXPECT_EQ(mask.m_ratingMode, kRatingBoth);
    }
}

TEST(DBFilterForms, OnlineDatabaseStoresNeitherEcoNorMaximumAndSearchesBothRatings)
{
    // Filled as if left over from a local database. The online form of the page must not show
    // these limits.
    CHeaderSearchMask mask;
    mask.m_ecoFrom = L"A00";
    mask.m_ratingMax = 2700;
    mask.m_ratingMode = kRatingWhite;
    CDBFilterExtendedValues shown = CDBFilterExtendedValues::FromMask(mask, true);
    EXPECT_EQ(shown.m_ecoFrom, L"");
    EXPECT_EQ(shown.m_ratingTo, L"");
    EXPECT_EQ(shown.m_modeIndex, 0);

    shown.m_ecoFrom = L"c42";
    shown.m_ratingTo = L"2900";
    shown.m_ratingFrom = L"2400";
    shown.m_modeIndex = 2;
    // The same mask is written again, and its fields fare differently: the old ECO code survives,
    // the old maximum of 2700 becomes 0, and White's mode becomes both ratings.
    shown.ToMask(mask, true);
    EXPECT_EQ(mask.m_ecoFrom, L"A00"); // left as it was
    EXPECT_EQ(mask.m_ratingMax, 0);
    EXPECT_EQ(mask.m_ratingMin, 2400);
    EXPECT_EQ(mask.m_ratingMode, kRatingBoth);
}

TEST(DBFilterForms, NameListsAreFetchedOncePerSheetAndPlayersAreShared)
{
    // Has to outlive the lists, which hold a pointer to it; being declared first, it is destroyed
    // last.
    CFakeDatabase database(L"names.pgn");
    CFilterNameLists lists(&database);
    // Creating the lists fetches nothing; the first request for a kind does.
    EXPECT_FALSE(lists.IsLoaded(CFilterNameLists::kPlayers));
    EXPECT_EQ(lists.Names(CFilterNameLists::KindOfControl(kFilterWhite)).size(), 2u);
    lists.Names(CFilterNameLists::KindOfControl(kFilterWhite));
    EXPECT_EQ(lists.Names(CFilterNameLists::KindOfControl(kFilterBlack))[1], L"Carlsen");
    EXPECT_EQ(database.m_players, 1);
    // Still 0 after three requests for players, so a sheet pays only for the lists it opens.
    EXPECT_EQ(database.m_events, 0);
    lists.Names(CFilterNameLists::KindOfControl(kFilterEvent));
    lists.Names(CFilterNameLists::KindOfControl(kFilterEvent));
    EXPECT_EQ(lists.Names(CFilterNameLists::KindOfControl(kFilterSite))[0], L"Linares");
    EXPECT_EQ(database.m_events, 1);
    EXPECT_EQ(database.m_sites, 1);

    CFilterNameLists none;
    EXPECT_TRUE(none.Names(CFilterNameLists::kSites).empty());
}

TEST(DBFilterForms, ClearIsEnabledByShownTextsThenCriteriaThenMedals)
{
    // Arguments are the mask, the shown game page, the shown extended page and the medals. Null
    // stands for a page without shown values, and then the mask is asked.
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
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*set)(CHeaderSearchMask&);
    } criteria[] = {
        {[](CHeaderSearchMask& m) { m.m_ecoTo = L"E99"; }},
        {[](CHeaderSearchMask& m) { m.m_ratingMin = 1; }},
        {[](CHeaderSearchMask& m) { m.m_yearTo = 2000; }},
        {[](CHeaderSearchMask& m) { m.m_results = kMaskDraw; }},
        {[](CHeaderSearchMask& m) { m.m_positionSearch = true; }},
    };
    for (const auto& c : criteria) {
        // New in each round, so no criterion can lean on the one before.
        CHeaderSearchMask mask;
        c.set(mask);
        EXPECT_TRUE(FilterHasSomethingToClear(mask, nullptr, nullptr, 0));
        // Nothing typed and all results ticked: the page as shown has nothing to clear, whatever
        // the mask still holds.
        const CDBFilterExtendedValues shownEmpty;
        EXPECT_FALSE(FilterHasSomethingToClear(mask, nullptr, &shownEmpty, 0));
    }
    CDBFilterExtendedValues shown;
    // Texts are not all that counts: a single unticked result makes clearing useful.
    shown.m_whiteWins = false;
    EXPECT_TRUE(FilterHasSomethingToClear(empty, nullptr, &shown, 0));
}

TEST(DBDialogState, AFileThatDoesNotOpenKeepsDatabaseListFilterAndPath)
{
    CDBDialogState state;
    auto database = std::make_unique<CFakeDatabase>(L"old.pgn");
    // Taken before the move. The state owns the database from then on, and this pointer serves
    // only to show that the same object is still in place.
    CFakeDatabase* old = database.get();
    // With a null list the state lists all games of the database itself.
    state.SetDatabase(std::move(database), nullptr, CHeaderSearchMask());
    // ApplyFilter and the state's other commands answer with an error text; an empty one means
    // success.
    ASSERT_EQ(state.ApplyFilter(NamedFilter(L"Tal")), L"");
    // A marker: the failed opens must leave it alone, while the successful one later resets it to
    // -1.
    state.m_nSelected = 1;
    const std::vector<int> filtered = Numbers(state.GetGameList());
    ASSERT_EQ(filtered, (std::vector<int>{0}));
    EXPECT_EQ(state.GetOrder(), CGamesListOrder{}) << "a search's games come in number order";
    // The window hands the list back sorted by White, backwards.
    const CGamesListOrder byWhite{kColumnWhite, false};
    // The list goes out and comes back with its new order. The games are the same, but the order
    // now differs from the default, so losing it would show.
    state.SetGameList(state.TakeGameList(), byWhite);

    // An opener can fail in two ways: by returning null, which gets a text of the dialog's own, or
    // by throwing, where the exception's text is passed on.
    const struct {
        const wchar_t* path;
        CDBDialogState::Opener open;
        const wchar_t* reason;
    } failures[] = {
        {L"/tmp/games.txt", [](const std::wstring&) { return std::unique_ptr<CGameDatabase>(); },
         L"No database format"},
        {L"/tmp/broken.pgn",
         [](const std::wstring&) -> std::unique_ptr<CGameDatabase> { throw std::runtime_error("bad header"); },
         L"bad header"},
    };
    for (const auto& f : failures) {
        const std::wstring error = state.OpenDatabase(f.path, f.open);
        EXPECT_NE(error.find(f.path), std::wstring::npos) << "the message names the file";
        EXPECT_NE(error.find(f.reason), std::wstring::npos);
        // Nothing may be replaced before the opener has delivered a database, or the dialog would
        // be left with half of the old state.
        EXPECT_EQ(state.GetDatabase(), old);
        EXPECT_EQ(state.GetPath(), L"old.pgn");
        EXPECT_EQ(Numbers(state.GetGameList()), filtered);
        EXPECT_EQ(state.GetOrder(), byWhite);
        EXPECT_TRUE(state.IsFilterInForce()) << "the filtered list is not taken for all games";
        EXPECT_EQ(state.m_nSelected, 1);
    }
    // A password prompt the user cancelled: nothing to say, nothing changes.
    EXPECT_EQ(state.OpenDatabase(
                  L"/tmp/safe.krz",
                  [](const std::wstring&) -> std::unique_ptr<CGameDatabase> { throw CDatabaseOpenDeclined(); }),
              L"");
    // The cancelled prompt gives the same empty text as a successful open, so only the unchanged
    // database and list tell that nothing was opened.
    EXPECT_EQ(state.GetDatabase(), old);
    EXPECT_EQ(Numbers(state.GetGameList()), filtered);

    // A database that opens replaces everything and clears the filter;
    // whatever the dialog ends with goes back to the caller, Cancel too.
    EXPECT_EQ(
        state.OpenDatabase(L"new.pgn", [](const std::wstring& path) { return std::make_unique<CFakeDatabase>(path); }),
        L"");
    // The pointer kept in old is not used from here on, because the state has given up the
    // database it points to.
    EXPECT_EQ(state.GetPath(), L"new.pgn");
    EXPECT_FALSE(state.IsFilterInForce());
    EXPECT_EQ(state.GetGameList()->GetCount(), 4);
    EXPECT_EQ(state.GetOrder(), CGamesListOrder{});
    EXPECT_EQ(state.m_nSelected, -1);
    EXPECT_TRUE(state.IsOtherDatabase(L"old.pgn"));
    EXPECT_FALSE(state.IsOtherDatabase(L"new.pgn")) << "picking the database shown reopens nothing";
    // An empty path counts as nothing picked, not as a different database.
    EXPECT_FALSE(state.IsOtherDatabase(L""));
    // The list still reports its 4 games after the database has been taken out as well.
    auto list = state.TakeGameList();
    auto handedBack = state.TakeDatabase();
    ASSERT_NE(handedBack, nullptr);
    EXPECT_EQ(handedBack->GetPath(), L"new.pgn");
    EXPECT_EQ(list->GetCount(), 4);
}

TEST(DBDialogState, FilterButtonSwitchesOffThenOpensTheSheetWithTheOldCriteria)
{
    CDBDialogState state;
    auto database = std::make_unique<CFakeDatabase>(L"fake.pgn");
    // Moving the unique_ptr hands over ownership but leaves the object where it is, so the
    // reference stays valid while the state holds the database.
    CFakeDatabase& fake = *database;
    state.SetDatabase(std::move(database), nullptr, CHeaderSearchMask());
    // Starts as true, so the false expected below must have been written by PressFilter.
    bool switchedOff = true;
    EXPECT_EQ(state.PressFilter(switchedOff), L"");
    EXPECT_FALSE(switchedOff) << "no filter in force: the sheet opens";

    CHeaderSearchMask fromSheet = NamedFilter(L"Fischer");
    fromSheet.m_enabled = false; // the sheet's answer is enabled by what it restricts
    ASSERT_EQ(state.AcceptSheetFilter(fromSheet), L"");
    EXPECT_TRUE(state.IsFilterInForce());
    // Fischer has White only in game 2; game numbers count from 0.
    EXPECT_EQ(Numbers(state.GetGameList()), (std::vector<int>{2}));
    EXPECT_EQ(state.CommandState(ID_FILTER_OFF, nullptr), 1);

    // With a filter in force one press turns it off, lists all games again and reports this
    // through the flag, so the caller does not open the sheet.
    ASSERT_EQ(state.PressFilter(switchedOff), L"");
    EXPECT_TRUE(switchedOff) << "switched off without the sheet";
    EXPECT_FALSE(state.IsFilterInForce());
    EXPECT_EQ(state.GetGameList()->GetCount(), 4);
    EXPECT_EQ(state.GetFilter().m_white, L"Fischer") << "the sheet opens next with the old criteria";
    // The criteria are still there but no longer in force, and it is the latter that decides: this
    // press opens the sheet.
    state.PressFilter(switchedOff);
    EXPECT_FALSE(switchedOff);

    // a search that fails keeps the list and the filter and names the file
    fake.m_throw = true;
    // The search runs before anything is replaced. "Tal" must not take the place of "Fischer", and
    // the 4 listed games stay.
    const std::wstring error = state.AcceptSheetFilter(NamedFilter(L"Tal"));
    EXPECT_NE(error.find(L"fake.pgn"), std::wstring::npos);
    EXPECT_NE(error.find(L"index damaged"), std::wstring::npos);
    EXPECT_EQ(state.GetFilter().m_white, L"Fischer");
    EXPECT_EQ(state.GetGameList()->GetCount(), 4);
    fake.m_throw = false;

    ASSERT_EQ(state.AcceptSheetFilter(NamedFilter(L"Tal")), L"");
    // Goes further than the filter button: the criteria themselves are dropped, so nothing is left
    // to switch off and the command is disabled.
    ASSERT_EQ(state.ClearFilter(), L"");
    EXPECT_FALSE(state.FilterRestricts());
    EXPECT_EQ(state.GetGameList()->GetCount(), 4);
    EXPECT_EQ(state.CommandState(ID_FILTER_OFF, nullptr), 0);
}

TEST(DBDialogState, TheTitleSaysHowManyGamesAreListedAndWhenASearchFindsNone)
{
    CDBDialogState state;
    // Without a database there is nothing to describe, so even a count of 0 gives no text.
    EXPECT_EQ(state.DescribeListedGames(0), L"");
    state.SetDatabase(std::make_unique<CFakeDatabase>(L"fake.pgn"), nullptr, CHeaderSearchMask());
    EXPECT_EQ(state.DescribeListedGames(state.GetGameList()->GetCount()), L"4 games");
    // The count is the caller's and the wording the state's: 1 reads "1 game" for the full list
    // and "1 game found" under a filter.
    EXPECT_EQ(state.DescribeListedGames(1), L"1 game");
    EXPECT_EQ(state.DescribeListedGames(0), L"no games");
    ASSERT_EQ(state.AcceptSheetFilter(NamedFilter(L"Fischer")), L"");
    EXPECT_EQ(state.DescribeListedGames(state.GetGameList()->GetCount()), L"1 game found");
    // Finding nothing is not an error: the text is empty and the filter comes into force with an
    // empty list.
    ASSERT_EQ(state.AcceptSheetFilter(NamedFilter(L"Nobody")), L"");
    EXPECT_EQ(state.DescribeListedGames(state.GetGameList()->GetCount()), L"no game found");
}

TEST(DBDialogState, QuickFiltersFromTheSelectedGame)
{
    // The names carry spaces and a tab at their ends, because a quick filter has to trim them like
    // the sheet does.
    const CGameHeader game = Header(L" Tal, M ", L"Botvinnik, M\t", L" World Championship", L" Moscow ");
    const auto white = CDBDialogState::QuickFilter(ID_QUICK_FILTER_WHITE, game);
    // Asserted, since the next lines dereference the optional.
    ASSERT_TRUE(white);
    EXPECT_EQ(white->m_white, L"Tal, M");
    EXPECT_EQ(white->GetBlack(), L"");
    EXPECT_TRUE(white->m_ignoreColours);
    const auto black = CDBDialogState::QuickFilter(ID_QUICK_FILTER_BLACK, game);
    // Black's name goes into the White field too. With colours ignored, that one field finds the
    // player on either side.
    EXPECT_EQ(black->m_white, L"Botvinnik, M");
    EXPECT_TRUE(black->m_ignoreColours);
    const auto both = CDBDialogState::QuickFilter(ID_FILTER_BY_PLAYERS, game);
    EXPECT_EQ(both->m_white, L"Tal, M");
    EXPECT_EQ(both->GetBlack(), L"Botvinnik, M");
    EXPECT_TRUE(both->m_ignoreColours);
    const auto event = CDBDialogState::QuickFilter(ID_QUICK_FILTER_EVENT, game);
    EXPECT_EQ(event->GetEvent(), L"World Championship");
    EXPECT_EQ(event->GetEventLower(), L"world championship");
    // The event filter takes the site along, so events of the same name at different places stay
    // apart. Colours are not ignored, as no player is named.
    EXPECT_EQ(event->m_site, L"Moscow");
    EXPECT_FALSE(event->m_ignoreColours);
    // Any command that is not a quick filter gives an empty optional.
    EXPECT_FALSE(CDBDialogState::QuickFilter(ID_FILTER, game));

    CDBDialogState state;
    EXPECT_EQ(state.CommandState(ID_QUICK_FILTER_WHITE, &game), 0) << "no database";
    state.SetDatabase(std::make_unique<CFakeDatabase>(L"fake.pgn"), nullptr, CHeaderSearchMask());
    // A White name of blanks only counts as no name.
    const CGameHeader noWhite = Header(L"  ", L"Petrosian, T", L"", L"");
    // 1 is enabled, 0 disabled, and -1 means the command is not one the state knows. The filter by
    // players needs both names: Black alone does not enable it, though it does enable Black's own
    // filter.
    const struct {
        int command;
        const CGameHeader* header;
        int enabled;
    } cases[] = {{ID_QUICK_FILTER_WHITE, &game, 1},
                 {ID_QUICK_FILTER_WHITE, nullptr, 0},
                 {ID_QUICK_FILTER_WHITE, &noWhite, 0},
                 {ID_FILTER_BY_PLAYERS, &noWhite, 0},
                 {ID_QUICK_FILTER_BLACK, &noWhite, 1},
                 {ID_QUICK_FILTER_EVENT, &noWhite, 0},
                 {ID_FILTER, nullptr, 1},
                 {ID_OPEN_DATABASE, nullptr, 1},
                 {1, nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(state.CommandState(c.command, c.header), c.enabled) << c.command;

    // The players' quick filter finds both games of the pair, either colour.
    ASSERT_EQ(state.ApplyFilter(*both), L"");
    // Ignoring colours brings in game 1, where the two have changed sides; with colours in force
    // only game 0 would match.
    EXPECT_EQ(Numbers(state.GetGameList()), (std::vector<int>{0, 1}));
}

TEST(DBDialogState, PositionSearchTakesTheFrameGamesPosition)
{
    CPosition frame;
    ASSERT_TRUE(frame.ReadFEN(L"8/8/8/8/8/8/k7/K7 w - - 0 1"));
    // The state gets a function, not a position, so it can ask for the position when it searches.
    // The lambda refers to frame, which is declared first and so outlives the state.
    CDBDialogState state([&frame] { return frame; });
    auto database = std::make_unique<CFakeDatabase>(L"fake.pgn");
    CFakeDatabase& fake = *database;
    state.SetDatabase(std::move(database), nullptr, CHeaderSearchMask());
    CHeaderSearchMask mask;
    // Only the flag is set. The state has to fill in the position itself before it calls Search.
    mask.m_positionSearch = true;
    ASSERT_EQ(state.AcceptSheetFilter(mask), L"");
    EXPECT_TRUE(state.IsFilterInForce()) << "a position search is in force without header criteria";
    // Exactly one: setting the database with an empty filter lists the games without a search.
    EXPECT_EQ(fake.m_searches, 1);
    // Compared as FEN text, which covers the board and the side to move.
    EXPECT_EQ(fake.m_lastMask.m_position.WriteFEN(), frame.WriteFEN());
}

TEST(DBDialogState, FilteredPgnListsEqualTheHeaderRule)
{
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dbdialog_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "slice.pgn";
    {
        // The block ends the stream's life, which writes out and closes the file before the
        // database opens it.
        std::ofstream out(file);
        // Each row holds White, Black, event, site and result; the loop below writes them in the
        // order of the PGN tags and repeats the result after the moves.
        const char* games[][5] = {{"Tal, M", "Botvinnik, M", "WCh", "Moscow", "1-0"},
                                  {"Botvinnik, M", "Tal, M", "WCh", "Moscow", "1/2-1/2"},
                                  {"Fischer, R", "Spassky, B", "WCh", "Reykjavik", "1-0"},
                                  {"Spassky, B", "Fischer, R", "WCh", "Reykjavik", "0-1"},
                                  {"Karpov, A", "Tal, M", "Montreal", "Montreal", "1/2-1/2"}};
        for (const auto& g : games)
            out << "[Event \"" << g[2] << "\"]\n[Site \"" << g[3] << "\"]\n[White \"" << g[0] << "\"]\n[Black \""
                << g[1] << "\"]\n[Result \"" << g[4] << "\"]\n\n1. e4 e5 " << g[4] << "\n\n";
    }
    // The registered formats are shared by the whole process. Clearing first makes the outcome
    // independent of tests that ran before.
    ClearFileFormats();
    RegisterFileFormats();
    CDatabaseOpenContext context;
    CDBDialogState state;
    const std::wstring error = state.OpenDatabase(
        file.wstring(), [&context](const std::wstring& path) { return OpenGameDatabase(path, context, false, true); });
    ASSERT_EQ(error, L"");
    // The loop below reads headers 0 to 4, so it depends on all five games having been found.
    ASSERT_EQ(state.GetGameList()->GetCount(), 5);

    // "Tal" alone matches White in game 0. With colours ignored games 1 and 4 join, where he has
    // Black. The mask for draws picks games 1 and 4.
    std::vector<CHeaderSearchMask> masks;
    masks.push_back(NamedFilter(L"Tal"));
    masks.push_back(NamedFilter(L"Tal"));
    masks.back().m_ignoreColours = true;
    masks.push_back(*CDBDialogState::QuickFilter(ID_QUICK_FILTER_EVENT, Header(L"", L"", L"WCh", L"Reykjavik")));
    masks.push_back(CHeaderSearchMask());
    masks.back().m_results = kMaskDraw;
    for (const CHeaderSearchMask& mask : masks) {
        ASSERT_EQ(state.AcceptSheetFilter(mask), L"");
        // The expected numbers come from reading each header and asking the mask directly, without
        // the database's Search, so the two ways check each other.
        std::vector<int> expected;
        for (int number = 0; number < 5; ++number) {
            CGameHeader header;
            state.GetDatabase()->ReadHeader(header, number);
            if (mask.MatchesHeader(header)) expected.push_back(number);
        }
        // Two empty lists would be equal as well; each mask has to find something for the
        // comparison to mean anything.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Numbers(state.GetGameList()), expected) << "white " << mask.m_white.size();
    }
    // The results are not kept, so list and database end here, before the formats are cleared and
    // the folder with the open file is removed.
    state.TakeGameList();
    state.TakeDatabase();
    ClearFileFormats();
    std::filesystem::remove_all(folder);
}
