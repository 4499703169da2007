/*
 * Checks the decisions behind the controls without opening a window: colours, rectangles, command
 * states, list contents and the fitting of texts. Most tests feed a table of inputs to a function
 * and compare the results. Those for the image button, the recent list and the sheet page instead
 * run a sequence on one object, so the order of their steps matters and later checks rely on the
 * state left by earlier ones. Texts are measured by their number of characters, which keeps the
 * expected line breaks independent of fonts.
 */
#include "widgets/Checkerboard.h"
#include "widgets/DialogHeaderLayout.h"
#include "widgets/EditCommandState.h"
#include "widgets/FilterList.h"
#include "widgets/GlyphItemText.h"
#include "widgets/ImageButtonState.h"
#include "widgets/PathComboItems.h"
#include "widgets/RecentsChoice.h"
#include "widgets/SheetPageCmdTarget.h"
#include "widgets/SpinButtonPlacement.h"
#include "widgets/ColourContrast.h"
#include "widgets/TextEllipsis.h"
#include "widgets/TextWrap.h"
#include "core/chess/NagText.h"
#include "platform/CommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

using namespace talvorn;

namespace {

TEST(ColourContrast, TextThatDoesNotReadOnItsBackgroundIsMovedAwayFromItKeepingItsHue)
{
    // Colours hold red in the low byte and blue in the third, so 0xE00000 is a blue.
    constexpr uint32_t kDarkGrey = 0x2D2D2D; // a dark theme's face (45, 45, 45)
    constexpr uint32_t kWhite = 0xFFFFFF;
    // The brighter luminance over the darker one, each with 0.05 added: about (0.054 + 0.05) /
    // (0.026 + 0.05) = 1.36. Black on white gives 1.05 / 0.05 = 21, the largest ratio there is.
    EXPECT_NEAR(ContrastRatio(0xE00000, kDarkGrey), 1.36, 0.01); // dark blue comment on it
    EXPECT_NEAR(ContrastRatio(0x000000, kWhite), 21.0, 0.01);
    // "kept" says that the colour reads well enough already and must come back unchanged.
    const struct {
        uint32_t text, background;
        bool kept;
    } cases[] = {
        {0xE00000, kDarkGrey, false}, // dark blue: lighter blue
        {0x000000, kDarkGrey, false}, // black moves: light grey
        {0xA000A0, kDarkGrey, false}, // purple evaluation
        {0x909090, kWhite, false},    // grey variation on white: darker grey
        {0x00C000, kWhite, false},    // green "solved" on white
        {0xE00000, kWhite, true},     // what reads already stays
        {0xFFFFFF, kDarkGrey, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.text << " on " << c.background);
        const uint32_t shown = ReadableTextColour(c.text, c.background);
        EXPECT_GE(ContrastRatio(shown, c.background), kReadableContrast);
        // Tested in both directions: a weak colour has to change and a readable one must not.
        EXPECT_EQ(shown == c.text, c.kept);
        // The strongest channel stays the strongest: blue stays blue.
        const auto channel = [](uint32_t colour, int index) { return (colour >> (8 * index)) & 0xFF; };
        // Each pair of channels that differs in the source must keep its order, though the two may
        // become equal. For 0xE00000, blue has to stay at least as high as green and red. Greys
        // have no such pair and pass here.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (channel(c.text, i) > channel(c.text, j)) {
                    EXPECT_GE(channel(shown, i), channel(shown, j));
                }
    }
    // A background between black and white gets the extreme that reads best.
    EXPECT_EQ(ReadableTextColour(0x808080, 0x777777), 0x000000u);
}

// The notation's main line (plain text) and its grey variations on light and
// dark themes: the main line in the theme's text colour, made stronger where
// that is weak, the variations grey at the readable contrast, and the two
// told apart by their brightness alone.
TEST(ColourContrast, ThePlainTextStandsApartFromGreyTextOnEveryTheme)
{
    constexpr uint32_t kGrey = 0x909090; // as a light window draws a variation
    // "themeTextKept" is false where the theme's own text is too weak for the main line and has to
    // be strengthened.
    const struct {
        uint32_t background, themeText;
        bool themeTextKept;
    } themes[] = {
        {0xFFFFFF, 0x000000, true},  // black on white
        {0xFFFFFF, 0x363432, true},  // a light theme's dark grey text
        {0x2D2D2D, 0xECEEEE, true},  // a dark theme's light text on its view
        {0x353535, 0xECEEEE, true},  // and on its face
        {0x2D2D2D, 0x909090, false}, // a dark theme whose text is dim
        {0x000000, 0xFFFFFF, true},  // high contrast, inverse
    };
    for (const auto& t : themes) {
        SCOPED_TRACE(::testing::Message() << std::hex << t.themeText << " on " << t.background);
        const uint32_t plain = PlainTextColour(t.themeText, t.background);
        const uint32_t grey = ReadableTextColour(kGrey, t.background);
        EXPECT_EQ(plain == t.themeText, t.themeTextKept);
        // The main line is held to the strong bound, the variations below to the readable one.
        EXPECT_GE(ContrastRatio(plain, t.background), kStrongContrast);
        EXPECT_GE(ContrastRatio(grey, t.background), kReadableContrast);
        // Both colours could meet their bounds against the background and still look alike, so
        // they are also compared with each other.
        EXPECT_GE(ContrastRatio(plain, grey), 1.5);
        // Still grey.
        EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
        // Green and blue both equal to red means that the adjustment added no tint.
        EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
    }
}

// A dark theme's face and a light one's lie on either side of the limit.
TEST(ColourContrast, WhiteReadsOnADarkThemesFace)
{
    EXPECT_TRUE(IsDarkBackground(0x2D2D2D));
    EXPECT_FALSE(IsDarkBackground(0xF6F5F4));
}

TEST(DialogHeaderLayout, HelpIconRectangles)
{
    // (client, icon) -> rectangle: centred vertically, right margin = space above.
    const std::vector<std::tuple<CRect, CSize, CRect>> cases = {
        {{0, 0, 240, 26}, {16, 16}, {219, 5, 235, 21}},
        {{0, 0, 240, 25}, {16, 16}, {220, 4, 236, 20}},
        {{0, 0, 480, 52}, {32, 32}, {438, 10, 470, 42}},
        {{0, 0, 100, 10}, {16, 16}, {87, -3, 103, 13}}, // taller than the strip: right edge at r + 3
        {{0, 0, 0, 0}, {16, 16}, {-8, -8, 8, 8}},
    };
    // The space above sets the right margin. For the strip of 240 by 25 it is (25 - 16) / 2 = 4,
    // so the icon ends at 240 - 4 = 236 and starts at 220. An icon taller than its strip gives a
    // negative space and so reaches past the right edge.
    for (const auto& [client, icon, expected] : cases)
        EXPECT_EQ(HelpIconRect(client, icon.cx, icon.cy), expected) << client.right << "x" << client.bottom;
}

TEST(SheetPageCmdTarget, TheSheetHandlesFirstAndThePageOnlyWhatItLeaves)
{
    CCmdTarget sheet;
    CSheetPageCmdTarget page;
    // The page keeps a pointer to the sheet's target, so the sheet must outlive its use or be
    // unset, as at the end of this test.
    page.SetSheetTarget(&sheet);
    std::vector<std::string> calls;
    sheet.OnCommand(100, [&](unsigned) { calls.push_back("sheet 100"); });
    page.OnCommand(100, [&](unsigned) { calls.push_back("page 100"); });
    page.OnCommand(101, [&](unsigned) { calls.push_back("page 101"); });
    // The two update handlers contradict each other, so the result shows whose answer counts.
    sheet.OnUpdate(100, [](CCmdUI& ui) { ui.Enable(false); });
    page.OnUpdate(100, [](CCmdUI& ui) { ui.Enable(true); });
    EXPECT_TRUE(page.ExecuteCommand(100));
    EXPECT_TRUE(page.ExecuteCommand(101));
    // Neither target has a handler for 102, and the caller is told so.
    EXPECT_FALSE(page.ExecuteCommand(102));
    EXPECT_EQ(calls, (std::vector<std::string>{"sheet 100", "page 101"}));
    // The sheet's handler disables the command, and the page's is not allowed to enable it again.
    EXPECT_FALSE(IsCommandEnabled(page, 100));
    page.SetSheetTarget(nullptr);
    // Without a sheet the page's own handler decides.
    EXPECT_TRUE(IsCommandEnabled(page, 100));
}

TEST(ImageButtonState, CheckMessagesFollowTheDrawCheckedFlag)
{
    CImageButtonState state;
    state.m_drawChecked = true;
    // (message, value) in order -> checked afterwards
    struct Step {
        bool checkButton; // 0x402, else BM_SETCHECK
        long value;
        bool checked;
    };
    // SetCheck takes BST_CHECKED alone as checked, so the indeterminate value clears the state.
    // CheckButton takes any value but 0, negative ones included. The steps alternate the result,
    // so a message that was ignored would show.
    const std::vector<Step> steps = {
        {false, BST_CHECKED, true}, {false, BST_INDETERMINATE, false}, {true, 7, true}, {true, 0, false},
        {true, -1, true},           {false, BST_UNCHECKED, false}};
    for (const Step& step : steps) {
        step.checkButton ? state.CheckButton(step.value) : state.SetCheck(static_cast<int>(step.value));
        EXPECT_EQ(state.IsChecked(), step.checked) << step.checkButton << " " << step.value;
    }
    state.CheckButton(1);
    // The flag has two effects at different times: the frame follows it at once, while the stored
    // state changes with the next check message, which then cannot set it.
    state.m_drawChecked = false; // clearing the flag leaves the state until the next message
    EXPECT_TRUE(state.IsChecked());
    EXPECT_EQ(state.Frame(0), ImageButtonFrame::None);
    state.SetCheck(BST_CHECKED);
    EXPECT_FALSE(state.IsChecked());
    EXPECT_EQ(state.Frame(BST_FOCUS), ImageButtonFrame::Focus); // a focused button still shows focus
    state.m_drawChecked = true;
    state.SetCheck(BST_CHECKED);
    // The checked frame takes precedence over the focus frame.
    EXPECT_EQ(state.Frame(BST_FOCUS), ImageButtonFrame::Checked);

    // The result tells whether the rectangle changed, so a caller can skip work when it did not.
    EXPECT_TRUE(state.SetImageRect({0, 0, 20, 10}));
    EXPECT_FALSE(state.SetImageRect({0, 0, 20, 10})); // the same rectangle twice: nothing to do
    EXPECT_TRUE(state.SetImageRect({20, 0, 40, 10}));
}

TEST(EditCommandState, MenuItemsFromTheEditState)
{
    const unsigned commands[] = {ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL, ID_EDIT_PASTE,
                                 ID_EDIT_COPY,  ID_EDIT_CUT,        ID_EDIT_UNDO};
    // Collects the enabled commands as a set, so that each check also proves that the others are
    // disabled.
    auto enabled = [&](const CEditControlState& state) {
        std::set<unsigned> on;
        for (unsigned command : commands)
            if (IsEditCommandEnabled(command, state)) on.insert(command);
        return on;
    };
    // Writable, with characters 2 to 5 of 8 selected and both remaining flags set: a state in
    // which every command applies.
    CEditControlState state{false, 2, 5, 8, true, true};
    EXPECT_EQ(enabled(state), std::set<unsigned>(std::begin(commands), std::end(commands)));
    state.m_readOnly = true; // a read-only edit: only Copy and Select All
    EXPECT_EQ(enabled(state), (std::set<unsigned>{ID_EDIT_COPY, ID_EDIT_SELECT_ALL}));
    // The end now equals the start, so nothing is selected and Copy goes too.
    state.m_selectionEnd = 2;
    EXPECT_EQ(enabled(state), (std::set<unsigned>{ID_EDIT_SELECT_ALL}));
    // Without text there is nothing left to select.
    state.m_textLength = 0;
    EXPECT_TRUE(enabled(state).empty());
    // Writable again, but with no selection and both flags off: 3 characters of text leave Select
    // All alone.
    state = {false, 0, 0, 3, false, false};
    EXPECT_EQ(enabled(state), (std::set<unsigned>{ID_EDIT_SELECT_ALL}));
    // A command that is not one of the edit menu's is reported as disabled.
    EXPECT_FALSE(IsEditCommandEnabled(ID_NEW_GAME, state));
}

TEST(FilterList, PairsFromTheFilterText)
{
    // The text names the description before the pattern, while the pair holds the pattern first.
    // Empty parts between bars are skipped, and a last description without a pattern gives no
    // pair.
    const std::vector<std::pair<std::wstring, std::vector<CFilterPair>>> cases = {
        {L"Corvane Documents (*.krhtm)|*.krhtm||", {{L"*.krhtm", L"Corvane Documents (*.krhtm)"}}},
        {L"desc|pat|desc2||", {{L"pat", L"desc"}}},
        {L"desc||pat|||desc2|||pat2", {{L"pat", L"desc"}, {L"pat2", L"desc2"}}},
        {L"All|*.a;*.b|Only A|*.a|", {{L"*.a;*.b", L"All"}, {L"*.a", L"Only A"}}},
        {L"", {}},
        {L"||||", {}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<CFilterPair> filters;
        ParseFilterString(text, filters);
        EXPECT_EQ(filters, expected) << std::string(text.begin(), text.end());
    }
    // An index on either side of the list falls back to the pattern for all files.
    const std::vector<CFilterPair> two = {{L"*.a", L"A"}, {L"*.b", L"B"}};
    EXPECT_EQ(FilterPatternAt(two, 1), L"*.b");
    EXPECT_EQ(FilterPatternAt(two, -1), L"*.*"); // no selection
    EXPECT_EQ(FilterPatternAt(two, 2), L"*.*");
}

TEST(PathComboItems, OneItemPerLevelBehindTheDeviceName)
{
    // The device name stands for the root, whose path is "", and each further item adds one level
    // to the path before it. The deepest folder, here item 2, is the selected one.
    const CPathComboItems items = BuildPathComboItems(L"/home/games", L"Pocket");
    EXPECT_EQ(items.m_texts, (std::vector<std::wstring>{L"Pocket", L"home", L"games"}));
    EXPECT_EQ(items.m_paths, (std::vector<std::wstring>{L"", L"/home", L"/home/games"}));
    EXPECT_EQ(items.Selection(), 2);
    // Both spellings of the root give the device item alone.
    for (const wchar_t* rootPath : {L"", L"/"}) {
        const CPathComboItems root = BuildPathComboItems(rootPath, L"Pocket");
        EXPECT_EQ(root.m_paths, std::vector<std::wstring>{L""});
        EXPECT_EQ(root.Selection(), 0);
    }
    // The root item's empty path has to become "/" before it can be opened as a folder.
    EXPECT_EQ(FolderOfPathItem(L""), L"/");
    EXPECT_EQ(FolderOfPathItem(L"/home"), L"/home");
}

TEST(RecentsChoice, FullListsAddressesAndMissingFiles)
{
    // Room for 3 entries, while 4 are added below, so one.krc falls out.
    CRecentList list(3);
    for (const wchar_t* entry : {L"/a/one.krc", L"/a/two.krc", L"http://example.org/games/x.pgn", L"/a/three.krc"})
        list.Add(entry);
    // Full: the oldest dropped; shown as file names, the address in full.
    EXPECT_EQ(RecentDisplayTexts(list),
              (std::vector<std::wstring>{L"three.krc", L"http://example.org/games/x.pgn", L"two.krc"}));
    // The list is now two.krc, three.krc and the address, which is why index 2 below is the
    // address.
    list.Add(L"/a/two.krc"); // re-added: moved to the front, not doubled
    EXPECT_EQ(list.Entries().front(), L"/a/two.krc");
    EXPECT_EQ(list.Entries().size(), 3u);

    auto noFiles = [](const std::wstring&) { return false; };
    std::wstring missing;
    // Choosing moves the entry to the front, giving the address, two.krc, three.krc; index 2 is
    // then three.krc.
    EXPECT_EQ(ChooseRecentEntry(list, 2, noFiles, missing), RecentChoice::Chosen); // the address is never missing
    EXPECT_EQ(list.Entries().front(), L"http://example.org/games/x.pgn");
    // A missing file is removed from the list and its path handed back for the message.
    EXPECT_EQ(ChooseRecentEntry(list, 2, noFiles, missing), RecentChoice::Missing);
    EXPECT_EQ(missing, L"/a/three.krc");
    EXPECT_EQ(list.Entries(), (std::vector<std::wstring>{L"http://example.org/games/x.pgn", L"/a/two.krc"}));
    EXPECT_EQ(ChooseRecentEntry(
                  list, 1, [](const std::wstring&) { return true; }, missing),
              RecentChoice::Chosen);
    // Two entries are left, so -1 and 5 are both outside the list and choose nothing.
    EXPECT_EQ(ChooseRecentEntry(list, -1, noFiles, missing), RecentChoice::Nothing);
    EXPECT_EQ(ChooseRecentEntry(list, 5, noFiles, missing), RecentChoice::Nothing);
    EXPECT_EQ(FileNotFoundMessage(L"The file %1 was not found.", L"/a/x"), L"The file /a/x was not found.");
}

TEST(GlyphItemText, DescriptionElseSymbol)
{
    // Comes before the lookups, which expect the registered descriptions.
    RegisterNagStrings();
    // Code 1 shows its symbol and code 8 its description; 0 is the item that takes the symbol
    // away.
    EXPECT_EQ(GlyphItemText(1), L"!");
    EXPECT_EQ(GlyphItemText(8), L"Only Move");
    EXPECT_EQ(GlyphItemText(0), L"(No)");
    // Codes beyond either end give no text at all, which differs from an empty one.
    EXPECT_EQ(GlyphItemText(256), std::nullopt);
    EXPECT_EQ(GlyphItemText(-1), std::nullopt);
}

TEST(SpinButtonPlacement, AgainstTheRightEdgeFiveQuartersOfTheHeightWide)
{
    // The second argument is the overlap with the edit: the button starts at 110 - 1 = 109 and is
    // 20 * 5 / 4 = 25 wide, so it ends at 134. The height is the edit's own.
    EXPECT_EQ(SpinButtonRect({10, 20, 110, 40}, 1), (CRect{109, 20, 134, 40}));
    EXPECT_EQ(SpinButtonRect({0, 0, 50, 22}, 2), (CRect{48, 0, 75, 22})); // 22 * 5 / 4 = 27
}

TEST(Checkerboard, SquareSizesAndTheSmallClientsThatEnd)
{
    // Width, height, dpi and the expected side. For 100 by 60 the side of 20 divides both; for 101
    // by 60 the side of 15 gives 4 rows but no whole number of columns. A client without width or
    // height gives 0.
    const std::vector<std::tuple<int, int, int, int>> cases = {
        {100, 60, 96, 20}, {101, 60, 96, 15}, {3, 5, 96, 1},  {1, 1, 96, 1},
        {0, 10, 96, 0},    {10, 0, 96, 0},    {8, 8, 192, 8},
    };
    for (const auto& [w, h, dpi, size] : cases)
        EXPECT_EQ(CheckerboardSquareSize(w, h, dpi), size) << w << "x" << h;
    int squares = 0, dark = 0;
    ForEachCheckerboardSquare(3, 5, CheckerboardSquareSize(3, 5, 96), [&](int, int, int, bool d) {
        ++squares;
        dark += d;
    });
    // 3 columns by 5 rows of single pixels. As neighbours alternate, 7 dark of 15 means that the
    // corner squares are light.
    EXPECT_EQ(squares, 15);
    EXPECT_EQ(dark, 7);
    squares = 0;
    // With a side of 0 a loop stepping by it would not advance, so the call has to return without
    // visiting a square.
    ForEachCheckerboardSquare(0, 0, 0, [&](int, int, int, bool) { ++squares; });
    EXPECT_EQ(squares, 0);
}

} // namespace

namespace {

TEST(TextWrap, WordsFillLinesAndBreaksEndThem)
{
    // Each character is one unit wide, so the widths below are character counts.
    const auto measure = [](std::wstring_view text) { return static_cast<int>(text.size()); };
    // A word wider than the line stays whole, a blank line between breaks is kept, a break at the
    // end adds no line, and an empty text still gives one empty line. Runs of blanks shrink to
    // one.
    const std::vector<std::tuple<std::wstring, int, std::vector<std::wstring>>> cases = {
        {L"one two three", 7, {L"one two", L"three"}},
        {L"one two three", 100, {L"one two three"}},
        {L"unbreakable word", 4, {L"unbreakable", L"word"}},
        {L"a\r\nb\n\nc", 10, {L"a", L"b", L"", L"c"}},
        {L"line\r\n", 10, {L"line"}},
        {L"", 10, {L""}},
        {L"  spaced   out  ", 20, {L"spaced out"}},
    };
    for (const auto& [text, width, lines] : cases)
        EXPECT_EQ(WrapText(text, width, measure), lines) << std::string(text.begin(), text.end());
}

TEST(TextWrap, AWordWiderThanTheLineBreaksAfterASeparatorOrWhereTheLineIsFull)
{
    const auto measure = [](std::wstring_view text) { return static_cast<int>(text.size()); };
    // At width 12 the path's first 12 characters are "/home/user/t", cut back to the slash after
    // "user". The remaining "talvorn/kr.cfg" is cut after its stop in the same way, and the rest,
    // "cfg", shares its line with the next word. A single letter is kept even at width 0, or the
    // loop could not end.
    const std::vector<std::tuple<std::wstring, int, std::vector<std::wstring>>> cases = {
        {L"in /home/user/talvorn/kr.cfg now", 12, {L"in", L"/home/user/", L"talvorn/kr.", L"cfg now"}},
        {L"C:\\Games\\Chess", 9, {L"C:\\Games\\", L"Chess"}},
        {L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
        {L"/abcdef", 3, {L"/ab", L"cde", L"f"}}, // a leading separator breaks nothing
        {L"well-known words", 6, {L"well-", L"known", L"words"}},
        {L"x", 0, {L"x"}},
    };
    for (const auto& [text, width, lines] : cases)
        EXPECT_EQ(WrapTextWithin(text, width, measure), lines) << std::string(text.begin(), text.end());
}

} // namespace

TEST(TextEllipsis, TheMiddleGivesWayUntilTheTextFits)
{
    // Builds a test that accepts texts up to the given length, the ellipsis counted as one
    // character.
    const auto upTo = [](size_t length) { return [length](std::wstring_view text) { return text.size() <= length; }; };
    EXPECT_EQ(EllipsizeMiddle(L"masters.pgn", upTo(11)), L"masters.pgn");
    // Keeping 10 characters makes 11 with the ellipsis, one too many. Keeping 9 gives 4 in front
    // and 5 behind, 10 in all.
    EXPECT_EQ(EllipsizeMiddle(L"masters.pgn", upTo(10)), L"mast\u2026s.pgn");
    EXPECT_EQ(EllipsizeMiddle(L"masters.pgn", upTo(6)), L"ma\u2026pgn");
    // Nothing fits: a character each side stays.
    EXPECT_EQ(EllipsizeMiddle(L"masters.pgn", upTo(0)), L"m\u2026n");
    // Three characters are returned as they are, since "a", the ellipsis and "c" would be just as
    // long.
    EXPECT_EQ(EllipsizeMiddle(L"abc", upTo(0)), L"abc");
    EXPECT_EQ(EllipsizeMiddle(L"", upTo(0)), L"");
}
