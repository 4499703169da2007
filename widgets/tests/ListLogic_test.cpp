#include "widgets/ListColumnState.h"
#include "widgets/ListDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvorn;

namespace {

void StoreInts(CSettingsStore& store, const std::wstring& key, const std::vector<int32_t>& values)
{
    std::vector<unsigned char> block;
    for (const int32_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
    store.SetBlob(key, block.data(), block.size());
}

TEST(ListColumnState, SavesAndLoadsTheFourKeys)
{
    CSettingsStore store;
    CListColumnState saved(L"ChessDBList");
    saved.ResetColumnState(3);
    ASSERT_TRUE(saved.SetOrder({2, 0, 1}));
    saved.SetSortColumn(1, false);
    saved.SaveState(store, {50, 0, 70});
    EXPECT_EQ(store.GetBlob(L"ChessDBList:ColOrderArray").size(), 12u);
    EXPECT_EQ(store.GetInt(L"ChessDBList:SortCol", 9), 1);
    EXPECT_EQ(store.GetInt(L"ChessDBList:IsAscSort", 9), 0);

    CListColumnState loaded(L"ChessDBList");
    loaded.ResetColumnState(3);
    loaded.LoadState(store);
    EXPECT_EQ(loaded.GetOrder(), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(loaded.GetWidths(), (std::vector<int32_t>{50, 0, 70}));
    EXPECT_EQ(loaded.GetSortColumn(), 1);
    EXPECT_FALSE(loaded.IsAscending());
    EXPECT_EQ(loaded.SortMark(1), 1);
    EXPECT_EQ(loaded.SortMark(0), -1);

    CListColumnState nameless;
    nameless.ResetColumnState(3);
    CSettingsStore untouched;
    nameless.SaveState(untouched, {1, 2, 3});
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(ListColumnState, StoredOrdersAndSortColumnsAreCheckedAgainstTheColumns)
{
    struct Case {
        const char* name;
        std::vector<int32_t> order;
        int sortColumn;
        std::vector<int32_t> expectedOrder;
        int expectedSort;
    };
    const std::vector<Case> cases = {
        {"short block continues with the identity", {1, 0}, 3, {1, 0, 2, 3}, 3},
        {"empty block", {}, -1, {0, 1, 2, 3}, -1},
        {"a column twice", {1, 1, 0, 2}, 0, {0, 1, 2, 3}, 0},
        {"a column that does not exist", {0, 1, 2, 7}, 2, {0, 1, 2, 3}, 2},
        {"negative entry", {0, -1, 2, 3}, 1, {0, 1, 2, 3}, 1},
        {"short block naming a later column", {3, 0}, 1, {0, 1, 2, 3}, 1},
        {"sort column not below the count", {0, 1, 2, 3}, 4, {0, 1, 2, 3}, -1},
        {"sort column below -1", {0, 1, 2, 3}, -5, {0, 1, 2, 3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsStore store;
        StoreInts(store, L"L:ColOrderArray", c.order);
        store.SetInt(L"L:SortCol", c.sortColumn);
        CListColumnState state(L"L");
        state.ResetColumnState(4);
        state.LoadState(store);
        EXPECT_EQ(state.GetOrder(), c.expectedOrder);
        EXPECT_EQ(state.GetSortColumn(), c.expectedSort);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(state.SortMark(column), column == c.expectedSort ? 0 : -1);
    }
}

TEST(ListColumnState, HiddenColumnsStayHiddenAndTogglesComeBackAtTheirWidth)
{
    std::vector<int32_t> widths = {0, 40, 0};
    OptimiseColumnWidths(widths, [](int column) { return 100 + column; });
    EXPECT_EQ(widths, (std::vector<int32_t>{0, 101, 0}));
    std::vector<int32_t> allHidden = {0, 0};
    OptimiseColumnWidths(allHidden, [](int) { return 100; });
    EXPECT_EQ(allHidden, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(ToggledColumnWidth(0, [] { return 77; }), 77);
    EXPECT_EQ(ToggledColumnWidth(-3, [] { return 77; }), 77);
    EXPECT_EQ(ToggledColumnWidth(12, [] { return 77; }), 0);
}

std::vector<std::string> Rows(const std::vector<bool>& pixels, int side)
{
    std::vector<std::string> rows;
    for (int y = 0; y < side; ++y) {
        std::string row;
        for (int x = 0; x < side; ++x)
            row += pixels[y * side + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(ListDrawing, ArrowsPointUpAndDownInsideTheirSquare)
{
    EXPECT_EQ(Rows(CreateArrowPixels(7, true), 7),
              (std::vector<std::string>{".......", ".......", "....#..", "...###.", "..#####", ".......", "......."}));
    EXPECT_EQ(Rows(CreateArrowPixels(7, false), 7),
              (std::vector<std::string>{".......", ".......", ".......", "..#####", "...###.", "....#..", "......."}));
    EXPECT_EQ(Rows(CreateArrowPixels(8, true), 8),
              (std::vector<std::string>{"........", "........", "....#...", "...###..", "..#####.", ".#######",
                                        "........", "........"}));
    EXPECT_EQ(Rows(CreateArrowPixels(8, false), 8),
              (std::vector<std::string>{"........", "........", "........", ".#######", "..#####.", "...###..",
                                        "....#...", "........"}));
    // Sides too small for the formula's rows stay inside the square.
    for (const int side : {0, 1, 2, 3})
        EXPECT_EQ(CreateArrowPixels(side, false).size(), static_cast<size_t>(side * side));
}

TEST(ListDrawing, HeaderItemAndRowColours)
{
    const CRect item{100, 0, 200, 20};
    EXPECT_EQ(HeaderTextMargin(96), 4);
    const CHeaderItemLayout plain = LayOutHeaderItem(item, 30, 96, false, 10);
    EXPECT_EQ(plain.m_text.left, 104);
    EXPECT_EQ(plain.m_text.right, 196);
    EXPECT_TRUE(plain.m_arrow.IsEmpty());
    const CHeaderItemLayout sorted = LayOutHeaderItem(item, 30, 96, true, 10);
    EXPECT_EQ(sorted.m_arrow.left, 138);
    EXPECT_EQ(sorted.m_arrow.top, 5);
    EXPECT_EQ(sorted.m_text.right, 138);
    // A long title pushes the arrow no further than the right margin.
    EXPECT_EQ(LayOutHeaderItem(item, 300, 96, true, 10).m_arrow.left, 186);
    EXPECT_EQ(GetAlternateRowColor({212, 208, 200}, {255, 255, 255}), (CRgbColour{240, 239, 236}));
    EXPECT_TRUE(IsBlendedRow(0));
    EXPECT_FALSE(IsBlendedRow(1));
}

} // namespace
