// The game data sheet's pages, the tournament and team dialogs, the
// annotation sheet and the about dialog as values: what their controls show
// of a header or a move, and what they store back.
#include "dialogs/AboutTexts.h"
#include "dialogs/CommentsForm.h"
#include "dialogs/GameDataForms.h"
#include "dialogs/SheetActivePage.h"

#include "core/chess/Annotation.h"
#include "core/chess/TextAnnotation.h"
#include "core/util/Language.h"
#include "core/util/StringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace talvorn;

namespace {

// The kind and time items take their labels from the string table, so a test comparing those
// labels calls this first.
void RegisterDialogStrings()
{
    RegisterStrings({{711, L"Single Game"},
                     {712, L"Match"},
                     {713, L"Round-Robin"},
                     {714, L"Swiss system"},
                     {715, L"Team Tournament"},
                     {716, L"K.O."},
                     {717, L"Simul"},
                     {718, L"Scheveningen"},
                     {719, L"Blitz"},
                     {720, L"Rapid"},
                     {721, L"Correspondence"},
                     {722, L"Normal"}});
}

// Turns a selection into its label, so a failed expectation prints text instead of a number. No
// selection and a value without an item both give "(none)"; a test that must tell them apart has
// to look at the optional itself.
std::wstring ItemText(const std::vector<CListItem>& items, std::optional<int> data)
{
    if (!data) return L"(none)";
    const auto index = FindItemByData(items, *data);
    return index ? items[static_cast<size_t>(*index)].m_text : L"(none)";
}

TEST(SheetActivePage, StoredPageIsUsedOnlyWhenTheSheetHasIt)
{
    // The last argument of ReadActivePage is the sheet's page count, so the valid indexes run from
    // 0 to one less: with 2 pages, 0 and 1.
    CSettingsStore settings;
    EXPECT_EQ(ReadActivePage(settings, kGameDataSheetPageKey, 2), 0) << "nothing stored";
    settings.SetInt(kGameDataSheetPageKey, 5);
    EXPECT_EQ(ReadActivePage(settings, kGameDataSheetPageKey, 2), 0) << "5 is no page: the first";
    WriteActivePage(settings, kGameDataSheetPageKey, 1);
    EXPECT_EQ(ReadActivePage(settings, kGameDataSheetPageKey, 2), 1) << "the page left is remembered";
    // A negative index needs its own check, since it would pass a test against the page count
    // alone. This key belongs to another sheet, and what was stored for the first one does not
    // matter here.
    settings.SetInt(kCommentsSheetPageKey, -1);
    EXPECT_EQ(ReadActivePage(settings, kCommentsSheetPageKey, 3), 0);
}

TEST(GameDataForms, HeaderRoundTripsThroughBothPages)
{
    // The locale's date order is worked out once per process: pin it first.
    setenv("LC_ALL", "C", 1);
    CGameHeader header;
    header.m_white = L"Kasparov, G";
    header.m_black = L"Topalov, V";
    header.m_event.m_name = L"Hoogovens";
    header.m_event.m_site = L"Wijk aan Zee";
    header.m_date = CDateRecord(1999, 1, 20);
    // Result -1 with reason 0 is the pair the "*" item stands for.
    header.m_result = -1;
    header.m_resultReason = 0;
    header.m_whiteElo = 2812;
    header.m_blackElo = 0;
    // The round has two parts, which the page joins with a dot: 4 and 2 are shown as "4.2".
    header.m_round[0] = 4;
    header.m_round[1] = 2;
    header.m_eco = L"B07";
    header.m_whiteTeam.m_name = L"Club";

    const CGameDataValues game = LoadGameDataValues(header);
    EXPECT_EQ(game.m_date, L"01/20/1999") << "the C locale's month/day/year order";
    EXPECT_EQ(ItemText(ResultItems(), game.m_result), L"*") << "\"*\" selected";
    EXPECT_EQ(PlayerListEntries(header), (std::vector<std::wstring>{L"Kasparov, G", L"Topalov, V"}));
    const CAddGameDataValues extended = LoadAddGameDataValues(header);
    EXPECT_EQ(extended.m_whiteElo, L"2812");
    EXPECT_EQ(extended.m_blackElo, L"") << "Elo 0 shows empty";
    EXPECT_EQ(extended.m_round, L"4.2");

    // The copy starts out complete, so the comparison shows that neither store call harms a field,
    // whether its page shows it or not. It also covers the way there and back of the empty rating:
    // 0 is shown as "" and stored as 0.
    CGameHeader stored = header;
    StoreGameDataValues(game, stored);
    StoreAddGameDataValues(extended, stored);
    EXPECT_TRUE(stored == header) << "unchanged values store the header as it was";

    CGameDataValues edited = game;
    edited.m_result = 1; // "1/2"
    edited.m_date = L"12/31/2001";
    edited.m_black = L"Anand, V";
    CAddGameDataValues edited2 = extended;
    edited2.m_whiteElo = L"";
    // The code is not checked for its form: the extra letter is kept.
    edited2.m_eco = L"B99x";
    // A round without a dot has to reset the second part too. If the 2 from before stayed, the
    // text would read "7.2" instead of "7".
    edited2.m_round = L"7";
    // The reason was 0 after the first store. Setting it to 1 makes the clearing visible.
    stored.m_resultReason = 1; // a time forfeit
    StoreGameDataValues(edited, stored);
    StoreAddGameDataValues(edited2, stored);
    EXPECT_EQ(stored.m_result, 1);
    EXPECT_EQ(stored.m_resultReason, 0) << "a chosen result clears the reason";
    EXPECT_EQ(stored.m_date, CDateRecord(2001, 12, 31));
    EXPECT_EQ(stored.m_black, L"Anand, V");
    EXPECT_EQ(stored.m_whiteElo, 0) << "an empty rating stores 0";
    EXPECT_EQ(stored.m_eco, L"B99x") << "stored as typed";
    EXPECT_EQ(stored.GetRoundText(), L"7");

    // A stored result no item has shows no selection and is kept.
    CGameHeader odd;
    // No item matches this pair, so the page holds an empty optional. Storing that must leave both
    // result and reason alone, or merely opening and closing the sheet would change the game.
    odd.m_result = 3;
    odd.m_resultReason = 1;
    const CGameDataValues unmatched = LoadGameDataValues(odd);
    EXPECT_FALSE(unmatched.m_result.has_value());
    StoreGameDataValues(unmatched, odd);
    EXPECT_EQ(odd.m_result, 3);
    EXPECT_EQ(odd.m_resultReason, 1);
}

TEST(GameDataForms, EventTypeByteSplitsIntoKindAndTime)
{
    RegisterDialogStrings();
    // The cases fit a split into the low five bits for the kind and the top three for the time:
    // 0x25 is kind 5 with time 0x20, 0x88 is kind 8 with time 0x80, and 0x1F is kind 0x1F with
    // time 0. Kind 0 is an item with an empty label, which is not the same as "(none)".
    const struct {
        int type;
        const wchar_t* kind;
        const wchar_t* time;
        int stored;
    } cases[] = {
        {0x25, L"Team Tournament", L"Blitz", 0x25},
        {0x64, L"Swiss system", L"(none)", 0x04}, // 0x60 is no Time item: stored as 0
        {0x00, L"", L"Normal", 0x00},
        {0x1F, L"(none)", L"Normal", 0x00}, // an unknown kind stores 0
        {0x88, L"Scheveningen", L"Correspondence", 0x88},
    };
    for (const auto& c : cases) {
        CGameEventInfo event;
        event.m_type = c.type;
        // No value of the dialog carries these two fields. They are set to something other than 0
        // so that a loss in the store call would be noticed.
        event.m_extraWord = 0x1234;
        event.m_extraByte = 7;
        event.m_rounds = 0;
        event.m_category = 15;
        const CEventDataValues values = LoadEventDataValues(event);
        EXPECT_EQ(ItemText(EventTypeItems(), values.m_type), c.kind) << c.type;
        EXPECT_EQ(ItemText(EventTimeItems(), values.m_time), c.time) << c.type;
        EXPECT_EQ(values.m_rounds, L"");
        EXPECT_EQ(values.m_category, L"15");
        // The values go back unedited, so a changed type comes only from a part that had no item.
        // 0x64 keeps its kind 4 and loses 0x60, leaving 0x04.
        StoreEventDataValues(values, event);
        EXPECT_EQ(event.m_type, c.stored) << c.type;
        EXPECT_EQ(event.m_extraWord, 0x1234) << "copied along";
        EXPECT_EQ(event.m_extraByte, 7);
    }
}

TEST(GameDataForms, TeamDialogNationsNumberAndYear)
{
    // 248 entries sorted by name, the empty code 0 on top, equal names in code order.
    const auto items = SortedNationItems([](int code) -> std::wstring {
        // The fake names make the sorted order predictable. Code 27, for example, gives 27 % 26 =
        // 1, so the letter B and then 1027: "B1027".
        if (code == 0) return L"";
        // "ZZZ" sorts after every other name, because even "Z1025" has a digit in second place. 10
        // is tested before 3 here, but the list must still put 3 first.
        if (code == 10 || code == 3) return L"ZZZ";
        return std::wstring(1, static_cast<wchar_t>(L'A' + code % 26)) + std::to_wstring(1000 + code);
    });
    // Asserted, because the fixed indexes 246 and 247 below would otherwise read past the end.
    ASSERT_EQ(items.size(), 248u);
    EXPECT_EQ(items[0].m_data, 0);
    EXPECT_EQ(items[0].m_text, L"");
    // Less or equal, not less: the two "ZZZ" entries are neighbours with the same text.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_LE(items[i - 1].m_text, items[i].m_text) << i;
    EXPECT_EQ(items[246].m_data, 3);
    EXPECT_EQ(items[247].m_data, 10);

    // 247 is the highest code with an item. 260 and -1 have none, so they show no selection, and
    // storing that writes 0. A game's unmatched result is treated differently: it is kept.
    const struct {
        int nation;
        std::optional<int> shown;
        int stored;
    } nations[] = {{0, 0, 0}, {247, 247, 247}, {260, std::nullopt, 0}, {-1, std::nullopt, 0}};
    for (const auto& c : nations) {
        CGameTeamInfo team;
        team.m_name = L"Ajax";
        team.m_nation = c.nation;
        const CTeamDataValues values = LoadTeamDataValues(team);
        EXPECT_EQ(values.m_nation, c.shown) << c.nation;
        EXPECT_EQ(values.m_number, L"") << "number 0 shows empty";
        EXPECT_EQ(values.m_year, L"") << "year 0 shows empty";
        StoreTeamDataValues(values, team);
        EXPECT_EQ(team.m_nation, c.stored) << c.nation;
        // The dialog's number is the team's m_edition. Its empty text goes back as 0, as the
        // year's does.
        EXPECT_EQ(team.m_edition, 0);
        EXPECT_EQ(team.m_year, 0);
    }
    CGameTeamInfo team;
    // In order: name, number, year, the check box and the nation. The ticked box is stored as 1.
    CTeamDataValues typed{L"Ajax", L"12", L"1998", true, 300};
    StoreTeamDataValues(typed, team);
    EXPECT_EQ(team, (CGameTeamInfo{L"Ajax", 12, 1998, 1, 0})) << "a selection of 256 or more stores 0";
}

// Builds the request the sheet is loaded from: the whole list, and beside it the parts the pages
// show, taken from the same list so that the two agree.
CNotationSheetRequest RequestOf(const CAnnotationList& list, bool blackMove)
{
    CNotationSheetRequest request;
    // Arrows have no field of their own in the request, so BuildAnnotations can bring them back
    // only from this list.
    request.m_annotations = list;
    request.m_blackMove = blackMove;
    request.m_textBefore = list.GetTextBefore();
    request.m_textAfter = list.GetTextAfter();
    // A list without a symbol annotation leaves the three slots at the request's defaults.
    if (const auto symbols = list.GetSymbols())
        for (int slot = 0; slot < 3; ++slot)
            request.m_symbols[static_cast<size_t>(slot)] = (*symbols)[static_cast<size_t>(slot)];
    request.m_medals = list.GetMedals();
    return request;
}

TEST(CommentsForm, EditedCommentIsFoldedOtherAnnotationsStay)
{
    CAnnotationList list;
    list.SetArrows({ArrowItem{}});
    // The 1 in the middle is the move symbol. Setting m_moveSymbol to 0 below therefore leaves no
    // symbol at all.
    list.SetSymbols(0, 1, 0);
    CCommentsForm form;
    form.Load(RequestOf(list, false));
    // Folding joins the lines and drops surplus blanks: the two spaces and the line break after
    // "move" become one space, and the trailing spaces go.
    form.m_postComment = L"A strong move  \r\nwith a plan   ";
    form.m_moveSymbol = 0; // all three symbols at 0
    const CAnnotationList built = form.BuildAnnotations();
    EXPECT_EQ(built.GetTextAfter(), L"A strong move with a plan");
    EXPECT_FALSE(built.HasType(AnnotationSymbols)) << "symbols all 0 remove the annotation";
    EXPECT_TRUE(built.HasArrows()) << "an arrow survives the sheet";
    // An untouched empty field must not leave an empty annotation behind.
    EXPECT_FALSE(built.HasTextBefore());
}

TEST(CommentsForm, UneditedCommentKeepsItsLanguagesAndLineBreaks)
{
    CAnnotationList list;
    // Two texts of the same type, in languages 0 and 1. If an untouched comment were folded like
    // an edited one, this text would come back as "first line second".
    list.Add(std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"first line\nsecond", 0}));
    list.Add(std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"Erste Zeile", 1}));
    CCommentsForm form;
    form.Load(RequestOf(list, false));
    form.m_medals = 0x3; // ticking medals touches no comment
    const CAnnotationList built = form.BuildAnnotations();
    EXPECT_EQ(built.GetText(AnnotationTextAfter, 0), L"first line\nsecond");
    EXPECT_EQ(built.GetText(AnnotationTextAfter, 1), L"Erste Zeile");
    EXPECT_EQ(built.GetMedals(), 3u);
}

TEST(CommentsForm, GlyphsShownByWhiteVariantStoredBySide)
{
    // A glyph with a variant for each side takes two neighbouring codes, and Black's is White's
    // plus 1: 22 and 23, 151 and 152. White's code is even in one range and odd in the other, so
    // parity alone does not tell the side.
    EXPECT_EQ(GlyphStored(22, 1), 23) << "22 chosen for Black's move";
    EXPECT_EQ(GlyphStored(22, 0), 22);
    EXPECT_EQ(GlyphShown(23), 22);
    EXPECT_EQ(GlyphStored(151, 1), 152) << "odd codes are White's from 151";
    EXPECT_EQ(GlyphStored(3, 1), 3) << "no variant";
    // The sizes are pinned so that a glyph added to or dropped from one of the lists is noticed.
    EXPECT_EQ(MoveGlyphCodes().size(), 9u);
    EXPECT_EQ(PositionGlyphCodes().size(), 17u);
    EXPECT_EQ(PrefixGlyphCodes().size(), 7u);
}

TEST(CommentsForm, StartPageAndRemoveCommandState)
{
    // At a line's start the after-move page stands in for the before-move page.
    EXPECT_EQ(CommentsStartPage(NotationSheetPage::Default, 0, true), kPostCommentPageIndex);
    // With the same 0 as second argument, the flag alone moves the default from the after-move
    // page to the before-move page. With the flag off, 5 gives the same page as 0.
    EXPECT_EQ(CommentsStartPage(NotationSheetPage::Default, 0, false), kPreCommentPageIndex);
    EXPECT_EQ(CommentsStartPage(NotationSheetPage::Default, 5, false), kPreCommentPageIndex);
    EXPECT_EQ(CommentsStartPage(NotationSheetPage::Medals, 0, true), kMedalsPageIndex);
    EXPECT_EQ(CommentsStartPage(NotationSheetPage::TextBefore, 2, false), kPreCommentPageIndex);

    const CCommentPageState empty;
    EXPECT_FALSE(HasMoveAnnotationToRemove(empty, empty, 0)) << "nothing to remove";
    EXPECT_TRUE(HasMoveAnnotationToRemove(empty, empty, 0x10)) << "medals alone";
    // Each input is enough by itself: symbols without text on one page here, text without symbols
    // on the other below.
    EXPECT_TRUE(HasMoveAnnotationToRemove(empty, CCommentPageState{L"", {0, 14}}, 0));
    EXPECT_TRUE(HasMoveAnnotationToRemove(CCommentPageState{L"x", {}}, empty, 0));

    // A text, symbols and medals together. After Clear the built list must be empty, not a list of
    // emptied annotations.
    CAnnotationList list;
    list.SetTextBefore(L"before", 0);
    list.SetSymbols(140, 1, 14);
    list.SetMedals(4);
    CCommentsForm form;
    form.Load(RequestOf(list, false));
    form.Clear();
    const CAnnotationList built = form.BuildAnnotations();
    EXPECT_TRUE(built.IsEmpty());
}

TEST(AboutTexts, InfoTextAndVersionLine)
{
    // The expected texts below are made from these templates, so they have to be registered before
    // the first build call.
    RegisterStrings({{293, L"Credits"},
                     {294, L"Engine \"%1\":\r\n\t%2\r\n"},
                     {470, L"Book \"%1\":\r\n\t%2\r\n"},
                     {356, L"%1 (ver %2)\r\n%3"}});
    // The engine's own text contains "%2". It has to come out unchanged, so text already filled in
    // must not be searched for markers again.
    EXPECT_EQ(BuildAboutInfoText({L"Quendra 13", L"by %2 itself", L"Main", L"Openings"}),
              L"Engine \"Quendra 13\":\r\n\tby %2 itself\r\nBook \"Main\":\r\n\tOpenings\r\nCredits");
    EXPECT_EQ(BuildAboutInfoText({L"", L"", L"Main", L"Openings"}), L"Book \"Main\":\r\n\tOpenings\r\nCredits")
        << "no engine";
    EXPECT_EQ(BuildAboutInfoText({L"", L"", L"Main", L""}), L"Credits") << "a book without description";

    // Version resources in their binary form: counted UTF-16 key and value pairs.
    const auto resource = [](std::initializer_list<std::pair<std::u16string, std::u16string>> pairs) {
        std::vector<unsigned char> bytes;
        const auto counted = [&bytes](const std::u16string& text) {
            // The count is in UTF-16 units, not bytes, with the low byte first: "ProductName" has
            // 11 characters and begins with 0x0B, 0x00.
            bytes.push_back(static_cast<unsigned char>(text.size()));
            bytes.push_back(static_cast<unsigned char>(text.size() >> 8));
            for (char16_t c : text) {
                // Characters are written low byte first as well, so "4.0" takes 2 bytes for its
                // count and 6 for its text.
                bytes.push_back(static_cast<unsigned char>(c));
                bytes.push_back(static_cast<unsigned char>(c >> 8));
            }
        };
        // Key and value follow each other without separator or end mark. Only the counts tell a
        // reader where the next text begins.
        for (const auto& [key, value] : pairs) {
            counted(key);
            counted(value);
        }
        return bytes;
    };
    const auto full =
        resource({{u"ProductName", u"Talvorn 4"}, {u"ProductVersion", u"4.0"}, {u"CompanyName", u"Corvane"}});
    EXPECT_EQ(BuildAboutVersionText(full), std::optional<std::wstring>(L"Talvorn 4 (ver 4.0)\r\nCorvane"));
    // Without the company the whole result is empty, although name and version are there; no line
    // with a gap is built.
    const auto noCompany = resource({{u"ProductName", u"Talvorn 4"}, {u"ProductVersion", u"4.0"}});
    EXPECT_EQ(BuildAboutVersionText(noCompany), std::nullopt) << "no \"CompanyName\": the template's text stays";
}

} // namespace
