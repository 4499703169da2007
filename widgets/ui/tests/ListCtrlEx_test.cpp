#include "widgets/ui/ListCtrlEx.h"
#include "widgets/ui/SortHeaderCtrl.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <vector>

namespace list_ctrl_ex_test {

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// Three columns; column 1 of every row is a check box, row 3 is painted
// red by the whole-row hook.
class TestList : public CListCtrlEx {
public:
    explicit TestList(wxWindow* parent) : CListCtrlEx(parent, wxID_ANY, L"TestList", wxPoint(0, 0), wxSize(300, 200))
    {
        InsertColumn(L"Name", 80);
        InsertColumn(L"On", 40);
        InsertColumn(L"Size", 60, true);
        SetItemCount(20);
    }
    CListCell GetCell(int row, int column) const override
    {
        CListCell cell;
        if (column == 0) cell.m_text = L"row " + std::to_wstring(row);
        if (column == 1) cell.m_check = m_ticked.count(row) ? 1 : 0;
        if (column == 2) cell.m_text = row == 7 ? L"|" + std::wstring(30, L' ') : std::to_wstring(row * 100);
        return cell;
    }
    bool DrawRow(wxDC& dc, int row, const wxRect& rect, bool) override
    {
        if (row != 3) return false;
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawRectangle(rect);
        return true;
    }
    void OnActivate(int row) override { m_activated.push_back(row); }
    void OnCheck(int row, int) override
    {
        if (!m_ticked.erase(row)) m_ticked.insert(row);
    }
    void OnColumnClick(int column) override { m_clicked.push_back(column); }

    std::set<int> m_ticked;
    std::vector<int> m_activated;
    std::vector<int> m_clicked;
};

class ListCtrlExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_frame = new wxFrame(nullptr, wxID_ANY, "list");
        m_list = new TestList(m_frame);
        m_frame->SetClientSize(300, 200);
        m_list->SetSize(300, 200);
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }
    wxBitmap RenderList()
    {
        wxBitmap bitmap(m_list->GetClientSize().x, m_list->GetClientSize().y, 24);
        wxMemoryDC dc(bitmap);
        m_list->Render(dc, m_list->GetClientSize());
        return bitmap;
    }
    wxPoint InRow(int row, int x) const
    {
        const wxRect rect = m_list->GetRowRect(row);
        return {x, rect.y + rect.height / 2};
    }

    wxFrame* m_frame = nullptr;
    TestList* m_list = nullptr;
};

TEST_F(ListCtrlExTest, RowsAreBlendedWindowSelectedOrPaintedByTheHook)
{
    m_list->m_ticked.insert(1);
    m_list->SelectItem(2);
    const wxBitmap bitmap = RenderList();
    const int blankX = 280; // right of every column
    EXPECT_EQ(PixelAt(bitmap, blankX, InRow(0, 0).y), m_list->GetAlternateRowColor());
    EXPECT_EQ(PixelAt(bitmap, blankX, InRow(1, 0).y), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    EXPECT_EQ(PixelAt(bitmap, blankX, InRow(2, 0).y), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    EXPECT_EQ(PixelAt(bitmap, 40, InRow(3, 0).y), *wxRED);
    EXPECT_EQ(PixelAt(bitmap, blankX, InRow(4, 0).y), m_list->GetAlternateRowColor());
    // A ticked box paints otherwise than a clear one in the same row colour.
    const wxRect ticked = m_list->GetCellRect(1, 1);
    const wxRect clear = m_list->GetCellRect(5, 1);
    int differing = 0;
    for (int dx = 0; dx < ticked.height; ++dx)
        for (int dy = 0; dy < ticked.height; ++dy)
            differing += PixelAt(bitmap, ticked.x + dx, ticked.y + dy) != PixelAt(bitmap, clear.x + dx, clear.y + dy);
    EXPECT_GT(differing, 3);
}

TEST_F(ListCtrlExTest, ThePointerMovingOverTheListStartsNoScrollBarFades)
{
    // The toolkit's overlay scroll bars fade in on every pointer motion, and
    // each frame of the fade repaints the whole list: about 20 full paints a
    // motion over a long games list.
    using GetOverlay = int (*)(void*);
    const auto overlayOf =
        reinterpret_cast<GetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_overlay_scrolling"));
    if (overlayOf == nullptr) GTEST_SKIP() << "the toolkit has no overlay scroll bars";
    EXPECT_EQ(overlayOf(m_list->GetHandle()), 0);
}

TEST_F(ListCtrlExTest, ARightAlignedTextTooWideForItsColumnShowsItsStart)
{
    // Row 7's size text is a bar followed by blanks, wider than the column:
    // aligned right it would be cut off on the left, bar and all.
    const wxBitmap bitmap = RenderList();
    const wxRect cell = m_list->GetCellRect(7, 2);
    const wxColour background = PixelAt(bitmap, cell.GetRight() - 1, cell.y + cell.height / 2);
    int ink = 0;
    for (int x = cell.x; x < cell.x + cell.width / 2; ++x)
        for (int y = cell.y + 2; y < cell.GetBottom() - 1; ++y)
            ink += PixelAt(bitmap, x, y) != background;
    EXPECT_GT(ink, 2);
}

// A text wider than its column ends in an ellipsis inside the column: the
// last thing drawn is three dots at the foot of the line, not a letter cut
// at the column's edge, and nothing reaches the next column.
TEST_F(ListCtrlExTest, ATextTooWideForItsColumnEndsInAnEllipsis)
{
    class LongTexts : public CListCtrlEx {
    public:
        explicit LongTexts(wxWindow* parent) : CListCtrlEx(parent, wxID_ANY, nullptr, wxPoint(0, 0), wxSize(300, 100))
        {
            InsertColumn(L"Left", 80);
            InsertColumn(L"Right", 80, true);
            InsertColumn(L"Next", 80);
            SetItemCount(1);
        }
        CListCell GetCell(int, int column) const override
        {
            CListCell cell;
            if (column < 2) cell.m_text = std::wstring(20, L'W');
            return cell;
        }
    };
    auto* list = new LongTexts(m_frame);
    list->SetSize(300, 100);
    wxBitmap bitmap(300, 100, 24);
    {
        wxMemoryDC dc(bitmap);
        list->Render(dc, wxSize(300, 100));
    }
    const wxImage image = bitmap.ConvertToImage();
    const int backgroundY = list->GetRowRect(0).y + 1;
    const auto differs = [&](int x, int y) {
        return image.GetRed(x, y) != image.GetRed(290, backgroundY) ||
            image.GetGreen(x, y) != image.GetGreen(290, backgroundY) ||
            image.GetBlue(x, y) != image.GetBlue(290, backgroundY);
    };
    const auto inkIn = [&](int left, int right, int top, int bottom) {
        int ink = 0;
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                ink += differs(x, y);
        return ink;
    };
    wxMemoryDC measure(bitmap);
    measure.SetFont(list->GetFont());
    const int dots = measure.GetTextExtent(L"...").x;
    const int lineHeight = measure.GetTextExtent(L"Xg").y;
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        const wxRect cell = list->GetCellRect(0, column);
        const int top = cell.y + (cell.height - lineHeight) / 2;
        int last = cell.x;
        for (int x = cell.x; x <= cell.GetRight(); ++x)
            if (inkIn(x, x + 1, cell.y, cell.GetBottom() + 1) > 0) last = x;
        EXPECT_GE(last, cell.x + cell.width / 2);
        // The dots: ink at the foot, none in the upper half of the line.
        EXPECT_EQ(inkIn(last - dots + 3, last + 1, top, top + lineHeight / 2), 0);
        EXPECT_GT(inkIn(last - dots + 3, last + 1, top + lineHeight / 2, top + lineHeight), 0);
    }
    const wxRect next = list->GetCellRect(0, 2);
    EXPECT_EQ(inkIn(next.x, next.GetRight() + 1, next.y, next.GetBottom() + 1), 0);
    talvorn::testing::SaveBitmapForReview(bitmap, "list_cell_ellipsis");
}

TEST_F(ListCtrlExTest, SelectingTheSelectedRowAgainBringsItIntoView)
{
    const auto shown = [&](int row) {
        const wxRect rect = m_list->GetRowRect(row);
        return rect.y >= 0 && rect.GetBottom() < m_list->GetClientSize().y;
    };
    m_list->SelectItem(18);
    ASSERT_TRUE(shown(18));
    wxScrollWinEvent top(wxEVT_SCROLLWIN_TOP, 0, wxVERTICAL);
    m_list->GetEventHandler()->ProcessEvent(top);
    ASSERT_FALSE(shown(18));
    m_list->SelectItem(18);
    EXPECT_TRUE(shown(18));
}

TEST_F(ListCtrlExTest, KeysAndTapsSelectActivateAndToggle)
{
    m_list->HandleKey(WXK_DOWN);
    EXPECT_EQ(m_list->GetSelection(), 0);
    m_list->HandleKey(WXK_END);
    EXPECT_EQ(m_list->GetSelection(), 19);
    EXPECT_GT(m_list->GetTopRow(), 0); // scrolled into view
    m_list->HandleKey(WXK_HOME);
    EXPECT_EQ(m_list->GetTopRow(), 0);
    m_list->HandleKey(WXK_DOWN);
    m_list->HandleKey(WXK_RETURN);
    m_list->HandleKey(WXK_SPACE);
    EXPECT_EQ(m_list->m_activated, std::vector<int>{1});
    EXPECT_EQ(m_list->m_ticked, std::set<int>{1});

    m_list->HandleClick(InRow(4, 10), false);
    EXPECT_EQ(m_list->GetSelection(), 4);
    EXPECT_EQ(m_list->m_activated.size(), 1u); // a single tap only selects
    m_list->HandleClick(InRow(4, 10), true);
    EXPECT_EQ(m_list->m_activated.back(), 4);
    m_list->HandleClick(InRow(6, m_list->GetColumnLeft(1) + 5), false); // on the box
    EXPECT_EQ(m_list->m_ticked, (std::set<int>{1, 6}));
    m_list->SetOneClickActivation(true);
    m_list->HandleClick(InRow(7, 10), false);
    EXPECT_EQ(m_list->m_activated.back(), 7);
    m_list->HandleClick(wxPoint(10, 2), false); // on the header
    EXPECT_EQ(m_list->GetSelection(), 7);
    m_list->SelectItem(-1);
    EXPECT_EQ(m_list->GetSelection(), -1);
}

TEST_F(ListCtrlExTest, HeaderArrowsSortMarksAndColumnCommands)
{
    CSortHeaderCtrl& header = m_list->GetHeader();
    const int side = header.GetClientSize().y / 2;
    ASSERT_GT(side, 3);
    EXPECT_EQ(header.SetSortColumn(2, false), -1);
    EXPECT_EQ(header.GetSortMark(2), 1);
    EXPECT_EQ(header.GetSortMark(0), -1);
    const wxSize size = header.GetClientSize();
    wxBitmap sorted(size.x, size.y, 24);
    {
        wxMemoryDC dc(sorted);
        header.Render(dc, header.GetClientSize());
    }
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    const auto arrowPixels = [&](const wxBitmap& bitmap, int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < size.y; ++y)
                count += PixelAt(bitmap, x, y) == text;
        return count;
    };
    // Column 2 spans 120..180; "Size" is short, so its arrow is in there.
    const int withArrow = arrowPixels(sorted, 150, 176);
    EXPECT_GE(withArrow, side / 2);
    header.SetSortColumn(-1, true);
    wxBitmap unsorted(size.x, size.y, 24);
    {
        wxMemoryDC dc(unsorted);
        header.Render(dc, header.GetClientSize());
    }
    EXPECT_LT(arrowPixels(unsorted, 150, 176), withArrow);
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(header.GetSortMark(column), -1);

    // The menu: hide column 0 and 2, optimise: they stay hidden.
    EXPECT_EQ(header.MakeMenuItems().size(), 6u);
    header.ExecuteCommand(3000);
    header.ExecuteCommand(3002);
    EXPECT_EQ(m_list->GetColumnWidth(0), 0);
    header.ExecuteCommand(kOptimiseColumnsCommand);
    EXPECT_EQ(m_list->GetColumnWidth(0), 0);
    EXPECT_EQ(m_list->GetColumnWidth(2), 0);
    EXPECT_GT(m_list->GetColumnWidth(1), 0);
    header.ExecuteCommand(3000);
    EXPECT_GE(m_list->GetColumnWidth(0), m_list->GetTextExtent("row 19").x);
}

TEST_F(ListCtrlExTest, CellMarginsAndRowsGrowWithTheScreenResolution)
{
    // The same list optimised at 96 and at 192 dpi (fonts kept): the two
    // cell margins and the row's padding double.
    const auto measure = [&](int dpi) {
        CScreenInfo screen;
        screen.m_dpiX = screen.m_dpiY = dpi;
        SetScreenInfoForTests(screen);
        m_list->GetHeader().ExecuteCommand(kOptimiseColumnsCommand);
        return std::pair(m_list->GetColumnWidth(2), m_list->GetRowHeight());
    };
    const auto [width96, row96] = measure(96);
    const auto [width192, row192] = measure(192);
    SetScreenInfoForTests(std::nullopt);
    EXPECT_GE(width192 - width96, 2 * 4);
    EXPECT_EQ(row192 - row96, 4);
}

TEST_F(ListCtrlExTest, HeaderTapsSortAndDragsResizeAndMove)
{
    CSortHeaderCtrl& header = m_list->GetHeader();
    const int y = header.GetClientSize().y / 2;
    const auto mouse = [&](wxEventType type, int x) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(&header);
        header.GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, 100); // column 1 (80..120)
    mouse(wxEVT_LEFT_UP, 101);
    EXPECT_EQ(m_list->m_clicked, std::vector<int>{1});
    mouse(wxEVT_LEFT_DOWN, 80); // the edge after column 0
    mouse(wxEVT_MOTION, 110);
    mouse(wxEVT_LEFT_UP, 110);
    EXPECT_EQ(m_list->GetColumnWidth(0), 110);
    EXPECT_TRUE(m_list->ColumnState().IsSizedByUser(0)) << "a dragged width is the user's";
    EXPECT_FALSE(m_list->ColumnState().IsSizedByUser(1));
    mouse(wxEVT_LEFT_DOWN, 40); // drag "Name" onto "Size" (170..230)
    mouse(wxEVT_MOTION, 200);
    mouse(wxEVT_LEFT_UP, 200);
    EXPECT_EQ(m_list->GetColumnOrder(), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(m_list->m_clicked.size(), 1u);

    CSettingsStore store;
    m_list->ColumnState().SetSortColumn(2, true);
    m_list->SaveState(store);
    TestList again(m_frame);
    again.LoadState(store);
    EXPECT_EQ(again.GetColumnOrder(), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(again.GetColumnWidth(0), 110);
    EXPECT_TRUE(again.ColumnState().IsSizedByUser(0));
    EXPECT_FALSE(again.ColumnState().IsSizedByUser(1));
    EXPECT_EQ(again.ColumnState().GetSortColumn(), 2);
}

TEST_F(ListCtrlExTest, TabReachesTheHeaderAfterTheListWhoseKeysSortAsATapDoes)
{
    // A tap sorts by the column, a second one on it reverses, as the
    // program's lists do.
    class SortingList : public TestList {
    public:
        using TestList::TestList;
        void OnColumnClick(int column) override
        {
            TestList::OnColumnClick(column);
            GetHeader().SetSortColumn(column, GetHeader().GetSortMark(column) != 0);
        }
    };
    m_frame->Destroy();
    m_frame = new wxFrame(nullptr, wxID_ANY, "list");
    auto* before = new wxButton(m_frame, wxID_ANY, "before", wxPoint(0, 0));
    auto* list = new SortingList(m_frame);
    list->SetSize(0, 40, 300, 120);
    auto* after = new wxButton(m_frame, wxID_ANY, "after", wxPoint(0, 170));
    m_frame->SetClientSize(300, 220);
    m_frame->Show();
    // The toolkit's walk passes over what is not on the screen yet, and in a
    // window without the keyboard takes a control that has the focus for one
    // that has none.
    GtkWidget* top = m_frame->GetHandle();
    const auto until = [](const std::function<bool()>& condition) {
        return talvorn::testing::PumpUntil([&] {
            wxYield();
            return condition();
        });
    };
    ASSERT_TRUE(until([&] {
        GdkWindow* window = gtk_widget_get_window(top);
        return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN) == 0;
    }));
    m_frame->Raise();
    ASSERT_TRUE(until([&] { return gtk_window_is_active(GTK_WINDOW(top)); }));
    CSortHeaderCtrl& header = list->GetHeader();
    const auto focused = [&] { return gtk_window_get_focus(GTK_WINDOW(top)); };
    const auto tab = [&](GtkDirectionType direction) {
        g_signal_emit_by_name(top, "move-focus", direction);
        return focused();
    };

    before->SetFocus();
    ASSERT_EQ(focused(), before->GetHandle());
    EXPECT_EQ(tab(GTK_DIR_TAB_FORWARD), list->m_wxwindow);
    EXPECT_EQ(tab(GTK_DIR_TAB_FORWARD), header.GetHandle());
    EXPECT_EQ(tab(GTK_DIR_TAB_FORWARD), after->GetHandle());
    EXPECT_EQ(tab(GTK_DIR_TAB_BACKWARD), header.GetHandle());
    EXPECT_EQ(tab(GTK_DIR_TAB_BACKWARD), list->m_wxwindow);
    EXPECT_EQ(tab(GTK_DIR_TAB_BACKWARD), before->GetHandle());
    EXPECT_EQ(tab(GTK_DIR_TAB_FORWARD), list->m_wxwindow);
    EXPECT_EQ(tab(GTK_DIR_TAB_FORWARD), header.GetHandle());

    // The current column is framed; Right moves it, Space sorts by it, a
    // second Space reverses, as taps do.
    const auto press = [&](int key) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(&header);
        header.GetEventHandler()->ProcessEvent(event);
    };
    EXPECT_EQ(header.GetCurrentColumn(), 0);
    press(WXK_RIGHT);
    EXPECT_EQ(header.GetCurrentColumn(), 1);
    const wxSize size = header.GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        header.Render(dc, size);
    }
    // Column 1 spans 80..120: its frame, not column 0's.
    EXPECT_EQ(PixelAt(bitmap, 80, size.y / 2), CSortHeaderCtrl::FocusMarkColour());
    EXPECT_EQ(PixelAt(bitmap, 119, size.y / 2), CSortHeaderCtrl::FocusMarkColour());
    EXPECT_NE(PixelAt(bitmap, 0, size.y / 2), CSortHeaderCtrl::FocusMarkColour());
    EXPECT_EQ(PixelAt(bitmap, 100, 0), CSortHeaderCtrl::FocusMarkColour());
    EXPECT_EQ(PixelAt(bitmap, 100, size.y - 1), CSortHeaderCtrl::FocusMarkColour());
    press(WXK_SPACE);
    EXPECT_EQ(list->m_clicked, std::vector<int>{1});
    EXPECT_EQ(header.GetSortMark(1), 0);
    press(WXK_RETURN);
    EXPECT_EQ(header.GetSortMark(1), 1) << "a second press reverses";
    // The ends: Left stops at the first shown column, End goes to the last;
    // a hidden column is passed over.
    press(WXK_LEFT);
    press(WXK_LEFT);
    EXPECT_EQ(header.GetCurrentColumn(), 0);
    list->SetColumnWidth(2, 0);
    press(WXK_END);
    EXPECT_EQ(header.GetCurrentColumn(), 1);

    // A hidden header is no stop; hiding it leaves the keys in the list.
    list->SetListView(true, 80);
    EXPECT_EQ(focused(), list->m_wxwindow);
    before->SetFocus();
    EXPECT_EQ(tab(GTK_DIR_TAB_FORWARD), list->m_wxwindow);
    EXPECT_EQ(tab(GTK_DIR_TAB_FORWARD), after->GetHandle());
}

TEST_F(ListCtrlExTest, AStoredWidthListLongerThanTheColumnsStopsAtTheFirstMissingOne)
{
    CListColumnState& state = m_list->ColumnState();
    state.SetWidths({11, 22, 33, 44, 55});
    m_list->ApplyColumnState();
    EXPECT_EQ(m_list->GetColumnWidth(0), 11);
    EXPECT_EQ(m_list->GetColumnWidth(2), 33);
    EXPECT_EQ(m_list->GetColumnCount(), 3);
    state.SetWidths({7});
    m_list->ApplyColumnState();
    EXPECT_EQ(m_list->GetColumnWidth(0), 7);
    EXPECT_EQ(m_list->GetColumnWidth(1), 22);
}

// Columns that fit their contents: short cells under long titles, and one
// long cell far down the list.
class FittingList : public CListCtrlEx {
public:
    FittingList(wxWindow* parent, bool allRows)
        : CListCtrlEx(parent, wxID_ANY, L"FittingList", wxPoint(0, 0), wxSize(300, 120))
    {
        InsertColumn(L"Move", kAutoSizeUseHeader);
        InsertColumn(L"Games played", kAutoSizeUseHeader, true);
        FitColumnsOnResize(allRows);
        SetItemCount(40);
        FitColumnsToContents();
    }
    CListCell GetCell(int row, int column) const override
    {
        CListCell cell;
        cell.m_text = column == 0 && row == 35 ? L"12...Nbxd7+!?" : L"7";
        return cell;
    }
};

TEST_F(ListCtrlExTest, FittedColumnsHoldTheirTitlesWithTheSortArrowOnTheSortColumnOnly)
{
    for (const bool allRows : {false, true}) {
        auto* list = new FittingList(m_frame, allRows);
        const auto titleWidth = [&](const wchar_t* title) {
            return list->GetTextExtent(title).x + 2 * HeaderTextMargin(ScreenDpiX());
        };
        const int arrow = list->GetHeader().GetClientSize().y / 2;
        ASSERT_GT(arrow, 0);
        EXPECT_EQ(list->GetColumnWidth(1), titleWidth(L"Games played")) << "no room for an arrow, no cell margins";
        // The row far down the list: fitted only by a list that fits all rows.
        const int longMove = list->GetTextExtent(L"12...Nbxd7+!?").x;
        if (allRows)
            EXPECT_GT(list->GetColumnWidth(0), longMove);
        else
            EXPECT_EQ(list->GetColumnWidth(0), titleWidth(L"Move"));
        // In a narrow window a short list's columns stay whole and scroll
        // sideways; a long list's keep to half the window.
        list->SetSize(60, 120);
        if (allRows)
            EXPECT_GT(list->GetColumnWidth(0), longMove);
        else
            EXPECT_LE(list->GetColumnWidth(1), list->GetClientSize().x / 2);
        list->SetSize(300, 120);

        list->GetHeader().SetSortColumn(1, false);
        EXPECT_EQ(list->GetColumnWidth(1), titleWidth(L"Games played") + arrow) << "the sort arrow's room";
        list->GetHeader().SetSortColumn(0, true);
        EXPECT_EQ(list->GetColumnWidth(1), titleWidth(L"Games played")) << "the arrow moved on";
        list->Destroy();
    }
}

} // namespace

TEST_F(ListCtrlExTest, TheListViewScrollsItsColumnsSidewaysAndKeepsTheSelectionInView)
{
    m_list->SetItemCount(60);
    m_list->SetListView(true, 100);
    const int columns = m_list->GetListViewColumnCount();
    const int shown = m_list->GetShownListColumns();
    const int rows = m_list->GetListViewRows();
    ASSERT_GT(columns, shown + 1);
    EXPECT_EQ(m_list->GetScrollRange(wxHORIZONTAL), columns);
    EXPECT_EQ(m_list->GetScrollThumb(wxHORIZONTAL), shown);
    const auto scroll = [&](wxEventType type, int position = 0, int orientation = wxHORIZONTAL) {
        wxScrollWinEvent event(type, position, orientation);
        event.SetEventObject(m_list);
        m_list->GetEventHandler()->ProcessEvent(event);
    };

    // Taps on the arrows and the trough, and a drag of the thumb.
    scroll(wxEVT_SCROLLWIN_LINEDOWN);
    EXPECT_EQ(m_list->GetFirstListColumn(), 1);
    EXPECT_EQ(m_list->GetScrollPos(wxHORIZONTAL), 1);
    scroll(wxEVT_SCROLLWIN_PAGEDOWN);
    scroll(wxEVT_SCROLLWIN_PAGEDOWN);
    EXPECT_EQ(m_list->GetFirstListColumn(), columns - shown) << "the last column ends at the right edge";
    scroll(wxEVT_SCROLLWIN_LINEUP);
    EXPECT_EQ(m_list->GetFirstListColumn(), columns - shown - 1);
    scroll(wxEVT_SCROLLWIN_THUMBTRACK, 1);
    EXPECT_EQ(m_list->GetFirstListColumn(), 1);
    scroll(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
    EXPECT_EQ(m_list->GetFirstListColumn(), 1) << "the list view has no rows to scroll";
    // A tap reaches the item drawn under it.
    EXPECT_EQ(m_list->ItemAt(wxPoint(5, 5)), rows);
    EXPECT_EQ(m_list->GetRowRect(rows).x, 0);

    m_list->SelectItem(59);
    EXPECT_EQ(m_list->GetFirstListColumn(), columns - shown);
    scroll(wxEVT_SCROLLWIN_TOP);
    EXPECT_EQ(m_list->GetFirstListColumn(), 0);
    m_list->HandleKey(WXK_LEFT);
    EXPECT_EQ(m_list->GetSelection(), 59 - rows);
    EXPECT_EQ(m_list->GetFirstListColumn(), (59 - rows) / rows - shown + 1);
    EXPECT_EQ(m_list->GetScrollPos(wxHORIZONTAL), m_list->GetFirstListColumn());

    // Fewer items: back to the first column, nothing to scroll.
    m_list->SetItemCount(rows);
    EXPECT_EQ(m_list->GetFirstListColumn(), 0);
    EXPECT_LE(m_list->GetScrollRange(wxHORIZONTAL), m_list->GetScrollThumb(wxHORIZONTAL));
    // The report scrolls rows again, not columns.
    m_list->SetItemCount(60);
    m_list->SetListView(false, 100);
    EXPECT_LE(m_list->GetScrollRange(wxHORIZONTAL), m_list->GetScrollThumb(wxHORIZONTAL));
    EXPECT_EQ(m_list->GetScrollRange(wxVERTICAL), 60);
}

} // namespace list_ctrl_ex_test
