#include "views/TextItemModel.h"

#include "platform/Exception.h"
#include "views/TextItemInvariants.h"
#include "views/tests/TextItemFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace talvorn::text_item_model_test {
namespace {

constexpr int kGap = 1;
// The margin also separates neighbours on a line while no space is set between items: after "one"
// at 2..32 the next item starts at 34.
constexpr int kMargin = 2;

// measurer and host stand before model because members are built in declaration order and
// destroyed in reverse, so both exist for as long as the model that calls them.
struct Fixture {
    CFixedWidthMeasurer measurer;
    CRecordingHost host;
    CTextItemModel model{measurer, host};

    explicit Fixture(int width = 200, int height = 100)
    {
        model.SetLineGap(kGap);
        model.SetLeftMargin(kMargin);
        model.Initialise(width, height);
    }
    // Inserting at GetItemCount() appends, so items take the indexes 0, 1, 2 in the order of the
    // calls.
    void Add(const std::wstring& text, uint32_t flags = 0)
    {
        model.InsertItem(model.GetItemCount(), text, nullptr, flags, 0, 0, 0, 0);
    }
};

// Every fragment's place, to compare an incremental layout with a full one.
std::vector<std::tuple<int, int, int, int, int, int>> Geometry(const CTextItemModel& model)
{
    // The tuple holds left, top, right, line, first character and character count. These are
    // copies, so the list stays usable whatever a later layout does to the fragments.
    std::vector<std::tuple<int, int, int, int, int, int>> out;
    for (int i = 0; i < model.GetItemCount(); ++i)
        for (const auto& f : model.GetItem(i).m_fragments)
            out.emplace_back(f->m_rect.left, f->m_rect.top, f->m_rect.right, f->m_line, f->m_first, f->m_count);
    return out;
}

// Leaves the model freshly laid out, so edits a test makes afterwards start from a full layout.
// The snapshot has to be taken before ResetLayout, or the full layout would be compared with
// itself.
void ExpectSameAsFullLayout(CTextItemModel& model)
{
    EXPECT_EQ(CheckTextItemLayout(model), "");
    const auto incremental = Geometry(model);
    const int height = model.GetDocumentHeight();
    model.ResetLayout();
    EXPECT_EQ(Geometry(model), incremental);
    EXPECT_EQ(model.GetDocumentHeight(), height);
}

TEST(TextItemLayout, WrapsCutsAndBreaksAsTheRulesSay)
{
    struct Case {
        const char* name;
        int width;
        std::vector<std::pair<std::wstring, uint32_t>> items;
        // One string per expected line, with a bar between the fragments that share it.
        std::vector<std::wstring> lines;
    };
    // At width 52 a line holds four characters: 2 + 4 * 10 = 42 fits, and a fifth would end at 52,
    // the view's edge. At 82, "ab" ends at 22 and "cdefgh" would run 24..84, so it moves down,
    // where it ends at 62. At 72, "37.Qxe6+" would need 2..82 even on a line of its own, so it
    // splits, and "37." still fits behind "ab" at 24..54.
    const std::vector<Case> cases{
        {"long word on an empty line is cut", 52, {{L"abcdefghij", 0}}, {L"abcd", L"efgh", L"ij"}},
        {"long word after fragments moves whole", 82, {{L"ab", 0}, {L"cdefgh", 0}}, {L"ab", L"cdefgh"}},
        {"text breaks at the space before a word fitting nowhere, which alone is cut",
         62,
         {{L"ab cdefghijkl", 0}},
         {L"ab", L"cdefg", L"hijkl"}},
        {"word fitting a line of its own breaks at the space", 62, {{L"ab cdefg", 0}}, {L"ab", L"cdefg"}},
        {"a, two line breaks, b: two lines", 200, {{L"a\r\n\r\nb", 0}}, {L"a", L"b"}},
        {"a break run at an item's end", 200, {{L"a\n\n", 0}, {L"b", 0}}, {L"a|b"}},
        {"an item of only line breaks makes nothing", 200, {{L"\r\n", 0}, {L"b", 0}}, {L"b"}},
        {"new line and end of line flags",
         200,
         {{L"x", 0}, {L"y", TextItemFlag::NewLine}, {L"z", TextItemFlag::EndsLine}, {L"w", 0}},
         {L"x", L"y|z", L"w"}},
        {"spaces at a new line's start are skipped", 52, {{L"abc    de", 0}}, {L"abc", L"de"}},
        {"a view too narrow for any character places one per line", 1, {{L"abc", 0}}, {L"a", L"b", L"c"}},
        {"numbered move wider than a line breaks after its number", 62, {{L"37.Qxe6+", 0}}, {L"37.", L"Qxe6+"}},
        {"the number of a black move keeps its dots", 62, {{L"37...Qxe6+", 0}}, {L"37...", L"Qxe6+"}},
        {"a number that fits ends the line it follows", 72, {{L"ab", 0}, {L"37.Qxe6+", 0}}, {L"ab|37.", L"Qxe6+"}},
        {"a numbered move that fits a line moves on whole", 92, {{L"abc", 0}, {L"37.Qxe6+", 0}}, {L"abc", L"37.Qxe6+"}},
        {"a move wider than a line after its number is cut", 52, {{L"37.Nbxd7=Q+", 0}}, {L"37.", L"Nbxd", L"7=Q+"}},
        {"a word with a dot but no number is cut", 52, {{L"ab.cdefgh", 0}}, {L"ab.c", L"defg", L"h"}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the rows share the same two assertions.
        SCOPED_TRACE(c.name);
        Fixture f(c.width);
        for (const auto& [text, flags] : c.items)
            f.Add(text, flags);
        EXPECT_EQ(LineTexts(f.model), c.lines);
        EXPECT_EQ(CheckTextItemLayout(f.model), "");
    }
}

// The moves lie at 2..52, 62..92 and 102..152. An inset of 120 leaves 80 of the 200 pixels, so
// "0-0" cannot stay behind the first move; on its own line it ends at 32, which would put "8.Qe1"
// at 42..92, again too far.
TEST(TextItemLayout, WordsAreSetApartByASpaceAndKeepClearOfTheRightInset)
{
    Fixture f(200);
    f.model.SetSpaceBetweenItems(true);
    for (const wchar_t* move : {L"7.0-0", L"0-0", L"8.Qe1"})
        f.Add(move);
    EXPECT_EQ(LineTexts(f.model), (std::vector<std::wstring>{L"7.0-0|0-0|8.Qe1"}));
    // One space's width between the moves, not the margin.
    EXPECT_EQ(f.model.GetItem(1).m_fragments[0]->m_rect.left,
              f.model.GetItem(0).m_fragments[0]->m_rect.right + CFixedWidthMeasurer::kCharWidth);
    // A button over the corner: the text wraps before it.
    f.model.SetRightInset(120);
    EXPECT_EQ(LineTexts(f.model), (std::vector<std::wstring>{L"7.0-0", L"0-0", L"8.Qe1"}));
    ExpectSameAsFullLayout(f.model);
    // Taking the inset away has to join the three lines again; leaving them apart would still be a
    // consistent layout, but not the one a full layout gives.
    f.model.SetRightInset(0);
    EXPECT_EQ(LineTexts(f.model), (std::vector<std::wstring>{L"7.0-0|0-0|8.Qe1"}));
}

// Two lines with a gap above, between and below give 1 + 16 + 1 + 16 + 1 = 35. Without items the
// gaps above and below remain, which makes 2.
TEST(TextItemLayout, EmptyControlIsTwoGapsHighAndLinesFollowTheGap)
{
    Fixture f;
    EXPECT_EQ(f.model.GetDocumentHeight(), 2 * kGap);
    EXPECT_EQ(f.host.m_maximum, 2 * kGap);
    f.Add(L"one", TextItemFlag::EndsLine);
    f.Add(L"two");
    const auto& lines = f.model.GetLines();
    // Stops the test on a wrong count, because the checks below index both lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->m_rect, (CRect{kMargin, kGap, kMargin + 30, kGap + 16}));
    EXPECT_EQ(lines[1]->m_rect.top, kGap + 16 + kGap);
    EXPECT_EQ(f.model.GetDocumentHeight(), lines[1]->m_rect.bottom + kGap);
}

TEST(TextItemLayout, FastPathAndAppendMeasureOnlyWhatChanged)
{
    Fixture f;
    for (int i = 0; i < 10; ++i)
        f.Add(L"w" + std::to_wstring(i));
    f.Add(L"two words");
    // Single words that keep their size are not measured again; the text
    // with a space is.
    f.measurer.m_calls = 0;
    f.model.InsertItem(0, L"front", nullptr, 0, 0, 0, 0, 0);
    // One call is for the new "front" and one for "two words"; the ten single words add none.
    EXPECT_EQ(f.measurer.m_calls, 2);
    ExpectSameAsFullLayout(f.model);

    // An append lays out and draws only the new item.
    f.measurer.m_measured.clear();
    // Both records are emptied here so that the checks below see the append alone, not the insert
    // before it.
    f.host.Clear();
    f.Add(L"last");
    for (const std::wstring& text : f.measurer.m_measured)
        EXPECT_EQ(text, L"last");
    ASSERT_EQ(f.host.m_drawn.size(), 1u);
    EXPECT_EQ(f.host.m_drawn[0], f.model.GetItem(f.model.GetItemCount() - 1).Area());
}

// Every fourth item ends its line, which gives the relayout places where a change can stop
// spreading. Item 1 is changed, and both measuring and drawing must stay close to it.
TEST(TextItemLayout, ChangedItemRelaysUntilTheLayoutMeetsItsOldPlace)
{
    Fixture f;
    for (int i = 0; i < 40; ++i)
        f.Add(L"move" + std::to_wstring(i), i % 4 == 3 ? TextItemFlag::EndsLine : 0);
    f.measurer.m_measured.clear();
    f.host.Clear();
    f.model.SetItemText(1, L"a much longer move text");
    // The new text may be measured in pieces while it is broken over lines, so each measured
    // string must occur within it. A neighbour such as "move2" does not.
    for (const std::wstring& text : f.measurer.m_measured)
        EXPECT_NE(std::wstring(L"a much longer move text").find(text), std::wstring::npos)
            << "measured: " << std::string(text.begin(), text.end());
    ASSERT_EQ(f.host.m_drawn.size(), 1u);
    // Line bottoms are at 17, 34, 51 and 68, so the limit of 60 admits the first three lines at
    // most.
    EXPECT_LT(f.host.m_drawn[0].bottom, 60); // the lines below were left alone
    ExpectSameAsFullLayout(f.model);
}

// The count runs 30 - 1 + 3 = 32; DeleteItems(25, 100) then takes the 7 items from index 25 on,
// its count being cut at the end of the list, and the last insert makes 26.
TEST(TextItemLayout, UpdateScopeLaysOutOnceAndEqualsAFullLayout)
{
    Fixture f(120);
    for (int i = 0; i < 30; ++i)
        f.Add(L"m" + std::to_wstring(i) + (i % 5 == 0 ? L" with a comment" : L""));
    f.host.Clear();
    f.model.BeginUpdate();
    f.model.DeleteItem(3);
    f.model.InsertItem(10, L"(", nullptr, TextItemFlag::NewLine | TextItemFlag::Inert, 0, 4, 0, 0);
    f.model.InsertItem(11, L"variation text", nullptr, 0, 0, 4, 0, 0);
    f.model.InsertItem(12, L")", nullptr, TextItemFlag::EndsLine, 0, 4, 0, 0);
    f.model.SetItemText(20, L"changed");
    f.model.DeleteItems(25, 100); // nested scope: the outer one still lays out
    f.model.InsertItem(f.model.GetItemCount(), L"\r\n", nullptr, 0, 0, 0, 0, 0);
    // Nothing may be drawn inside the scope, not even when the nested deletion ends its own; the
    // outer EndUpdate then draws a single rectangle.
    EXPECT_TRUE(f.host.m_drawn.empty());
    f.model.EndUpdate();
    EXPECT_EQ(f.host.m_drawn.size(), 1u);
    EXPECT_EQ(f.model.GetItemCount(), 26);
    ExpectSameAsFullLayout(f.model);
}

// Moves broken after their numbers lay out incrementally as a full layout
// does: after an edit above them and after the view narrows under them.
TEST(TextItemLayout, MovesBrokenAfterTheirNumbersRelayLikeAFullLayout)
{
    Fixture f(200);
    for (int i = 30; i < 40; ++i) {
        f.Add(std::to_wstring(i) + L".Qxe6+");
        f.Add(L"Kf8");
    }
    // At 200 a move of 80 pixels fits a line whole. At 72 it does not, even alone, so the first
    // line becomes its number.
    f.model.OnSize(72, 100);
    EXPECT_EQ(LineTexts(f.model).front(), L"30.");
    ExpectSameAsFullLayout(f.model);
    // The two edits move the fragments after them: a longer text without a dot, and a black move
    // whose number has three dots.
    f.model.SetItemText(1, L"Kg8 a comment");
    f.model.InsertItem(4, L"31...Qa1+", nullptr, 0, 0, 0, 0, 0);
    ExpectSameAsFullLayout(f.model);
    // Each move shows whole or as its number and the rest.
    for (int i = 0; i < f.model.GetItemCount(); ++i) {
        const CTextItem& item = f.model.GetItem(i);
        // An unsplit item has no break to check, and an item without a dot, such as the comment,
        // may break at its spaces instead.
        if (item.m_fragments.size() == 1 || item.m_text.find(L'.') == std::wstring::npos) continue;
        ASSERT_EQ(item.m_fragments.size(), 2u) << i;
        // The last dot ends the number, which gives 3 characters for "30.Qxe6+" and 5 for
        // "31...Qa1+". The second fragment must begin at that same index, so that no character is
        // lost or shown twice.
        const int number = static_cast<int>(item.m_text.find_last_of(L'.')) + 1;
        EXPECT_EQ(item.m_fragments[0]->m_count, number) << i;
        EXPECT_EQ(item.m_fragments[1]->m_first, number) << i;
    }
}

// The stored flags are exactly 0x6, and the 99 passed just before the 5 does not end up in
// m_user1, while the 5 does arrive in m_user2. The item gets its own line although "before"
// carries no flag that ends one.
TEST(TextItemModel, AppendItemIsAlwaysInertOnItsOwnLine)
{
    Fixture f;
    f.Add(L"before");
    f.model.AppendItem(L"1-0", 0, 7, 0, 99, 5);
    const CTextItem& item = f.model.GetItem(1);
    EXPECT_EQ(item.m_flags, 0x6u);
    EXPECT_EQ(item.m_user1, 0u);
    EXPECT_EQ(item.m_user2, 5u);
    EXPECT_EQ(LineTexts(f.model), (std::vector<std::wstring>{L"before", L"1-0"}));
}

// With one item, index 1 is already out of range for deleting and selecting. Inserting accepts it
// as the append position, so the insert here uses 3.
TEST(TextItemModel, IndexesOutOfRangeAreInvalidArguments)
{
    Fixture f;
    f.Add(L"a");
    EXPECT_THROW(f.model.InsertItem(3, L"x", nullptr, 0, 0, 0, 0, 0), CInvalidArgException);
    EXPECT_THROW(f.model.DeleteItem(1), CInvalidArgException);
    EXPECT_THROW(f.model.SetItemText(-1, L"x"), CInvalidArgException);
    EXPECT_THROW(f.model.SelectItemAt(1), CInvalidArgException);
}

// The selection stays with the item and the index follows it: "c" moves from 2 to 3 when an item
// is put in front, and back to 2 when "a" is deleted.
TEST(TextItemModel, SelectionFollowsInsertsAndDeletesAndSkipsInertItems)
{
    Fixture f;
    for (const wchar_t* text : {L"a", L"b", L"c", L"d"})
        f.Add(text);
    f.Add(L"inert", TextItemFlag::Inert);
    f.model.SelectItemAt(2);
    f.model.InsertItem(0, L"new", nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(f.model.GetSelectedIndex(), 3);
    f.model.DeleteItem(1);
    EXPECT_EQ(f.model.GetSelectedIndex(), 2);
    EXPECT_EQ(f.model.GetSelectedItem()->m_text, L"c");
    // An inert item leaves the selection but clears the index.
    f.model.SelectItemAt(4);
    EXPECT_EQ(f.model.GetSelectedItem()->m_text, L"c");
    EXPECT_EQ(f.model.GetSelectedIndex(), -1);
    // Selecting the inert item by pointer clears the selection itself, unlike SelectItemAt above,
    // which kept "c" selected.
    f.model.SelectItem(&f.model.GetItem(4));
    EXPECT_EQ(f.model.GetSelectedItem(), nullptr);
    // Deleting the selection leaves none.
    f.model.SelectItemAt(2);
    f.model.DeleteItem(2);
    EXPECT_EQ(f.model.GetSelectedItem(), nullptr);
    EXPECT_EQ(f.model.GetSelectedIndex(), -1);
}

// The gaps belong to no line, so Exact gives -1 at y 0. Next and Previous go on to a neighbouring
// line, and Next below the last line settles for the last one.
TEST(TextItemModel, FindLineAndHitTest)
{
    Fixture f;
    f.Add(L"one", TextItemFlag::EndsLine);
    f.Add(L"two");
    f.Add(L"three");
    // Line 0 spans 1..17, line 1 18..34.
    EXPECT_EQ(f.model.FindLine(5, CTextItemModel::LineSearch::Exact), 0);
    EXPECT_EQ(f.model.FindLine(30, CTextItemModel::LineSearch::Exact), 1);
    EXPECT_EQ(f.model.FindLine(0, CTextItemModel::LineSearch::Exact), -1);
    EXPECT_EQ(f.model.FindLine(0, CTextItemModel::LineSearch::Next), 0);
    EXPECT_EQ(f.model.FindLine(99, CTextItemModel::LineSearch::Previous), 1);
    EXPECT_EQ(f.model.FindLine(99, CTextItemModel::LineSearch::Next), 1);
    // x is 2 + 30 + 2 + 5 = 39, five pixels into "three" at 34..84; the 150 tried below lies to
    // the right of it.
    const CTextFragment* hit = f.model.HitTest({kMargin + 30 + kMargin + 5, 25});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->m_owner->m_text, L"three");
    EXPECT_EQ(f.model.HitTest({150, 25}), nullptr);
    // This model holds no items, so there is no line that Next could settle for.
    CTextItemModel empty(f.measurer, f.host);
    EXPECT_EQ(empty.FindLine(0, CTextItemModel::LineSearch::Next), -1);
}

// 30 one-line items: lines 17 pixels apart, document 511 high.
Fixture& ThirtyLines(Fixture& f)
{
    for (int i = 0; i < 30; ++i)
        f.Add(L"line" + std::to_wstring(i), TextItemFlag::EndsLine);
    return f;
}

// The steps run on one model, each starting from the top that the step before left. The largest
// top is 511 - 100 = 411, so PageDown goes from 17 to 117, but a thumb at 5000 stops at 411.
// EndScroll ignores the position passed with it.
TEST(TextItemScroll, CodesStepAndClamp)
{
    Fixture f(200, 100);
    ThirtyLines(f);
    ASSERT_EQ(f.model.GetDocumentHeight(), 511);
    struct Step {
        ScrollCode code;
        int position;
        int top;
    };
    const std::vector<Step> steps{
        {ScrollCode::LineDown, 0, 17},
        {ScrollCode::PageDown, 0, 117},
        {ScrollCode::Bottom, 0, 411},
        {ScrollCode::LineDown, 0, 411},
        {ScrollCode::PageUp, 0, 311},
        {ScrollCode::ThumbTrack, 5000, 411},
        {ScrollCode::Top, 0, 0},
        {ScrollCode::LineUp, 0, 0},
        {ScrollCode::ThumbPosition, 200, 200},
        {ScrollCode::ThumbPosition, -5, 0},
        {ScrollCode::EndScroll, 300, 0},
    };
    for (const Step& step : steps) {
        f.model.OnScroll(step.code, step.position);
        EXPECT_EQ(f.model.GetViewRect().top, step.top) << static_cast<int>(step.code);
        // The host must be given the clamped position, not the requested one, or its scroll bar
        // would disagree with the view.
        EXPECT_EQ(f.host.m_position, step.top);
    }
}

// Drawn rectangles are in document coordinates. A step of 17 keeps 83 rows of the view, so the
// buffer is moved and just 100..117 is drawn. The page step from 17 to 117 keeps none, so the
// whole view is drawn and the buffer is not moved.
TEST(TextItemScroll, LessThanAPageCopiesTheBufferAndDrawsOnlyTheStrip)
{
    Fixture f(200, 100);
    ThirtyLines(f);
    f.host.Clear();
    f.model.OnScroll(ScrollCode::LineDown, 0);
    EXPECT_EQ(f.host.m_bufferScrolls, std::vector<int>{17});
    EXPECT_EQ(f.host.m_drawn, (std::vector<CRect>{{0, 100, 200, 117}}));
    f.host.Clear();
    f.model.OnScroll(ScrollCode::PageDown, 0);
    EXPECT_TRUE(f.host.m_bufferScrolls.empty());
    EXPECT_EQ(f.host.m_drawn, (std::vector<CRect>{{0, 117, 200, 217}}));
}

// At the bottom the view shows 411..511. Growing to 200 rows would leave 100 of them empty, so the
// top becomes 511 - 200 = 311; at 900 the whole document fits and the top is 0.
TEST(TextItemScroll, TallerViewAtTheEndPullsTheTopUpAndWidthChangeRelays)
{
    Fixture f(200, 100);
    ThirtyLines(f);
    f.model.OnScroll(ScrollCode::Bottom, 0);
    f.model.OnSize(200, 200);
    EXPECT_EQ(f.model.GetViewRect(), (CRect{0, 311, 200, 511}));
    f.model.OnSize(200, 150); // smaller: the top stays
    EXPECT_EQ(f.model.GetViewRect().top, 311);
    f.model.OnSize(200, 900);
    EXPECT_EQ(f.model.GetViewRect().top, 0);

    f.model.SelectItemAt(29);
    f.host.Clear();
    f.model.OnSize(30, 100); // narrower: back to the top, laid out anew, selection shown
    EXPECT_EQ(f.model.GetViewRect().top, 0);
    EXPECT_EQ(CheckTextItemLayout(f.model), "");
    ASSERT_FALSE(f.host.m_posted.empty());
    // The selection is shown through a posted request, which is why the top is still 0 when OnSize
    // returns.
    EXPECT_EQ(f.host.m_posted.back().first, ScrollCode::ThumbPosition);
}

// Ten lines remain, 1 + 10 * 17 = 171 high, while the view's top was at 411, so the end is asked
// for. Once the document is empty there is nothing to scroll, and the request is for the top.
TEST(TextItemScroll, UpdateScrollBarAsksForTheEndWhenTheDocumentShrinks)
{
    Fixture f(200, 100);
    ThirtyLines(f);
    f.model.OnScroll(ScrollCode::Bottom, 0);
    f.host.Clear();
    f.model.DeleteItems(10, 20);
    ASSERT_FALSE(f.host.m_posted.empty());
    EXPECT_EQ(f.host.m_posted.back().first, ScrollCode::Bottom);
    f.model.DeleteItems(0, 10);
    EXPECT_EQ(f.host.m_posted.back().first, ScrollCode::Top);
}

// Item 4999 starts at 1 + 17 * 4999 = 84984, above the 65535 that sixteen bits can hold. The
// request is 84983, and OnScroll limits it to 85001 - 100 = 84901, where the item's line is still
// inside the view.
TEST(TextItemScroll, EnsureVisiblePassesPositionsBeyondSixteenBitsWhole)
{
    Fixture f(200, 100);
    f.model.BeginUpdate();
    for (int i = 0; i < 5000; ++i)
        f.Add(L"x", TextItemFlag::EndsLine);
    f.model.EndUpdate();
    f.host.Clear();
    f.model.SelectItemAt(4999);
    ASSERT_EQ(f.host.m_posted.size(), 1u);
    EXPECT_EQ(f.host.m_posted[0], std::make_pair(ScrollCode::ThumbPosition, 1 + 17 * 4999 - kGap));
    f.model.OnScroll(ScrollCode::ThumbPosition, f.host.m_posted[0].second);
    EXPECT_EQ(f.model.GetViewRect().top, f.model.GetDocumentHeight() - 100);
    // Visible now: nothing more is asked.
    f.host.Clear();
    f.model.EnsureVisible(&f.model.GetItem(4999));
    EXPECT_TRUE(f.host.m_posted.empty());
}

// The item's two lines span 18..51, which is 33 pixels in a view of 34. A top of 17 shows both; a
// scroll that was content with the first line would cut off the second.
TEST(TextItemScroll, EnsureVisibleShowsEveryLineOfAnItemBrokenOverTwo)
{
    Fixture f(62, 34);
    f.Add(L"a", TextItemFlag::EndsLine);
    f.Add(L"37.Qxe6+");
    ASSERT_EQ(LineTexts(f.model), (std::vector<std::wstring>{L"a", L"37.", L"Qxe6+"}));
    f.host.Clear();
    f.model.SelectItemAt(1);
    ASSERT_EQ(f.host.m_posted.size(), 1u);
    EXPECT_EQ(f.host.m_posted[0], std::make_pair(ScrollCode::ThumbPosition, 1 + 17 - kGap));
}

// Records the order in which the model calls its hooks. CanSelectItem refuses the user value 2 and
// can replace the items while the model is still handling the tap.
class CHookedModel : public CTextItemModel {
public:
    using CTextItemModel::CTextItemModel;
    std::vector<std::string> m_log;
    // Makes CanSelectItem delete the items, the tapped one among them, before it answers.
    bool m_rebuildOnTap = false;

protected:
    bool CanSelectItem(uintptr_t user1, uintptr_t) override
    {
        m_log.push_back("can " + std::to_string(user1));
        if (m_rebuildOnTap) {
            DeleteItems(0, GetItemCount());
            InsertItem(0, L"rebuilt", nullptr, 0, 0, 0, 0, 0);
        }
        // user1 was passed by value, so the answer can still be given after the items are gone.
        return user1 != 2;
    }
    void OnSelChanged() override { m_log.push_back("changed"); }
    void OnItemDblClk(int index, const CTextItem& item) override
    {
        m_log.push_back("double " + std::to_string(index) + " " + std::to_string(item.m_user1));
    }
};

// A tap that the hook refuses still returns true, unlike a tap on an inert item or in read only
// mode. Double taps do not ask CanSelectItem: "two" is reported although a single tap cannot
// select it.
TEST(TextItemTaps, HooksFilterInertItemsAndReadOnlyMode)
{
    CFixedWidthMeasurer measurer;
    CRecordingHost host;
    CHookedModel model(measurer, host);
    model.SetLeftMargin(kMargin);
    model.SetLineGap(kGap);
    model.Initialise(300, 100);
    model.InsertItem(0, L"one", nullptr, 0, 0, 0, 1, 0);                     // x 2..32
    model.InsertItem(1, L"two", nullptr, 0, 0, 0, 2, 0);                     // x 34..64, refused by the hook
    model.InsertItem(2, L"inert", nullptr, TextItemFlag::Inert, 0, 0, 3, 0); // x 66..116
    const int y = 5;

    EXPECT_TRUE(model.OnTap({10, y}));
    EXPECT_EQ(model.GetSelectedIndex(), 0);
    EXPECT_TRUE(model.OnTap({40, y}));
    EXPECT_EQ(model.GetSelectedIndex(), 0);
    EXPECT_FALSE(model.OnTap({80, y})); // inert: not even the focus
    model.OnDoubleTap({80, y});
    model.OnDoubleTap({10, y});
    model.OnDoubleTap({40, y});
    EXPECT_EQ(model.m_log, (std::vector<std::string>{"can 1", "changed", "can 2", "double 0 1", "double 1 2"}));

    // Read only mode has to stop both kinds of tap before a hook is reached, which the empty log
    // shows.
    model.SetReadOnly(true);
    model.m_log.clear();
    EXPECT_FALSE(model.OnTap({40, y}));
    model.OnDoubleTap({40, y});
    EXPECT_TRUE(model.m_log.empty());

    // A hook that rebuilds the items: the tapped item is left alone.
    model.SetReadOnly(false);
    model.m_rebuildOnTap = true;
    // After the hook the tapped item no longer exists, so the model must not use it again. The
    // item now at its index is not selected in its place.
    EXPECT_TRUE(model.OnTap({10, y}));
    EXPECT_EQ(model.GetItemCount(), 1);
    EXPECT_EQ(model.GetSelectedItem(), nullptr);
}

} // namespace
} // namespace talvorn::text_item_model_test
