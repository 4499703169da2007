/*
 * Maps a column number to a function that orders two game headers. Each column has one ascending
 * comparator returning -1, 0 or 1, and its descending twin is generated from it by a template.
 * Both sit in a constant table indexed by column, from which GetColumnComparator picks. Dates go
 * through IsDateEarlier, which treats unknown parts specially.
 */
#include "databases/ColumnComparators.h"

namespace talvorn {

namespace {

template <class T>
int CompareThreeWay(const T& a, const T& b)
{
    // Needs only operator<, and unlike a subtraction it cannot overflow.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareText(const std::wstring& a, const std::wstring& b)
{
    // compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CompareWhite(const CGameHeader& a, const CGameHeader& b) { return CompareText(a.m_white, b.m_white); }
int CompareWhiteElo(const CGameHeader& a, const CGameHeader& b) { return CompareThreeWay(a.m_whiteElo, b.m_whiteElo); }
int CompareBlack(const CGameHeader& a, const CGameHeader& b) { return CompareText(a.m_black, b.m_black); }
int CompareBlackElo(const CGameHeader& a, const CGameHeader& b) { return CompareThreeWay(a.m_blackElo, b.m_blackElo); }
int CompareResult(const CGameHeader& a, const CGameHeader& b)
{
    return CompareThreeWay(GameResultNumber(a.GetResult()), GameResultNumber(b.GetResult()));
}
int CompareEvent(const CGameHeader& a, const CGameHeader& b) { return CompareText(a.m_event.m_name, b.m_event.m_name); }
int CompareSite(const CGameHeader& a, const CGameHeader& b) { return CompareText(a.m_event.m_site, b.m_event.m_site); }
int CompareEco(const CGameHeader& a, const CGameHeader& b) { return CompareText(a.m_eco, b.m_eco); }
int CompareMedals(const CGameHeader& a, const CGameHeader& b) { return CompareThreeWay(a.m_medals, b.m_medals); }

int CompareRound(const CGameHeader& a, const CGameHeader& b)
{
    // The second number counts only when the first ones tie: (3, 2) comes before (3, 10), and both
    // before (4, 1).
    const int first = CompareThreeWay(a.m_round[0], b.m_round[0]);
    return first != 0 ? first : CompareThreeWay(a.m_round[1], b.m_round[1]);
}

int CompareDate(const CGameHeader& a, const CGameHeader& b)
{
    // Asks in both directions; when neither date is earlier they tie, as two unknown years do
    // whatever their months.
    if (IsDateEarlier(a.m_date, b.m_date)) return -1;
    return IsDateEarlier(b.m_date, a.m_date) ? 1 : 0;
}

int CompareWhiteTeam(const CGameHeader& a, const CGameHeader& b)
{
    return CompareText(a.m_whiteTeam.m_name, b.m_whiteTeam.m_name);
}

int CompareBlackTeam(const CGameHeader& a, const CGameHeader& b)
{
    return CompareText(a.m_blackTeam.m_name, b.m_blackTeam.m_name);
}

int CompareNothing(const CGameHeader&, const CGameHeader&) { return 0; }

// Swapping the arguments reverses the order and leaves ties at 0. The comparator is a template
// argument, so each instance is a plain function whose address fits the table.
template <HeaderCompareFn Ascending>
int Descending(const CGameHeader& a, const CGameHeader& b)
{
    return Ascending(b, a);
}

struct ColumnComparators {
    HeaderCompareFn ascending;
    HeaderCompareFn descending;
};

template <HeaderCompareFn Ascending>
constexpr ColumnComparators Both()
{
    return {Ascending, &Descending<Ascending>};
}

// The position is the column number, so inserting or moving an entry shifts the columns after it.
// Slots 9 and 10 both order by the full date. CColumnSortKeys has to give the same order for each
// column.
constexpr ColumnComparators kComparators[] = {
    Both<CompareNothing>(),  Both<CompareWhite>(),     Both<CompareWhiteElo>(),  Both<CompareBlack>(),
    Both<CompareBlackElo>(), Both<CompareResult>(),    Both<CompareEvent>(),     Both<CompareSite>(),
    Both<CompareRound>(),    Both<CompareDate>(),      Both<CompareDate>(),      Both<CompareEco>(),
    Both<CompareMedals>(),   Both<CompareWhiteTeam>(), Both<CompareBlackTeam>(),
};

} // namespace

HeaderCompareFn GetColumnComparator(int column, bool ascending)
{
    // The column indexes the table directly, so negative and too large values must be turned away
    // first.
    if (column < 0 || column >= static_cast<int>(std::size(kComparators))) return &CompareNothing;
    return ascending ? kComparators[column].ascending : kComparators[column].descending;
}

bool IsDateEarlier(const CDateRecord& a, const CDateRecord& b)
{
    if (a.m_year < b.m_year) return true;
    // Past this line both years are equal and known; two zero years end here with false.
    if (b.m_year < a.m_year || a.m_year == 0) return false;
    if (a.m_month != b.m_month) return a.m_month < b.m_month;
    // The months are equal here. If both are 0 the days are ignored, so day 5 and day 9 of an
    // unknown month tie.
    return a.m_month != 0 && a.m_day < b.m_day;
}

} // namespace talvorn
