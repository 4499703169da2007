/*
 * Turns dates into text and back, driven by a field order code and a separator. Parsing and
 * formatting both walk three positions and ask the order code which field stands at each, so text
 * written with one pair reads back with the same pair. The local variants take that pair from the
 * user's locale, whose date picture is translated into an order code once and then kept. Zero
 * means unknown throughout and is written as question marks.
 */
#include "core/util/Date.h"

#include "core/util/Language.h"
#include "core/util/ParseInt.h"

#include <cstdio>
#include <ctime>

namespace talvorn {

namespace {

constexpr int kFieldNone = 0;
constexpr int kFieldDay = 1;
constexpr int kFieldMonth = 2;
constexpr int kFieldYear = 3;

// Position 0 is the highest pair of bits: for code 27 (01 10 11) the shifts 4, 2 and 0 give 1, 2
// and 3, which is day, month, year.
int FieldAt(int orderCode, int position) { return (orderCode >> (4 - 2 * position)) & 3; }

// A field as "%0*d" of the width, or as many "?" when it is unknown (0).
void AppendField(std::wstring& text, int32_t value, int width)
{
    if (value == 0) {
        text.append(static_cast<size_t>(width), L'?');
        return;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", width, static_cast<int>(value));
    for (const char* p = digits; *p != '\0'; ++p)
        text.push_back(static_cast<wchar_t>(*p));
}

} // namespace

void CDateRecord::Clamp()
{
    auto clamp = [](int32_t& field, int32_t highest) {
        if (field < 0)
            field = 0;
        else if (field > highest)
            field = highest;
    };
    // Each field is limited by itself, without regard to the others: day 31 stays 31 in month 2.
    clamp(m_year, 3000);
    clamp(m_month, 12);
    clamp(m_day, 31);
}

void CDateRecord::Parse(std::wstring_view text, int orderCode, wchar_t separator)
{
    size_t place = 0;
    for (int position = 0; position < 3; ++position) {
        const int field = FieldAt(orderCode, position);
        if (field != kFieldNone) {
            int32_t& target = field == kFieldDay ? m_day : field == kFieldMonth ? m_month : m_year;
            const std::wstring_view unknown = field == kFieldYear ? L"????" : L"??";
            const std::wstring_view rest = text.substr(place);
            if (rest.starts_with(unknown)) {
                target = 0;
                place += unknown.size();
            } else {
                size_t consumed = 0;
                target = ParseInt32Saturating(rest, &consumed);
                place += consumed;
            }
        }
        if (position < 2) {
            // The search starts after what was read, so stray characters between a field and its
            // separator are skipped.
            const size_t found = text.find(separator, place);
            // Later fields keep their old values here, but the record is still clamped below.
            if (found == std::wstring_view::npos) break;
            place = found + 1;
        }
    }
    Clamp();
}

void CDateRecord::AppendFormatted(std::wstring& text, int orderCode, wchar_t separator) const
{
    for (int position = 0; position < 3; ++position) {
        switch (FieldAt(orderCode, position)) {
        case kFieldDay: AppendField(text, m_day, 2); break;
        case kFieldMonth: AppendField(text, m_month, 2); break;
        case kFieldYear: AppendField(text, m_year, 4); break;
        default: break;
        }
        // Written even after a position without a field, matching Parse, which also steps over a
        // separator there.
        if (position < 2) text.push_back(separator);
    }
}

std::wstring CDateRecord::ToString(int orderCode, wchar_t separator) const
{
    std::wstring text;
    AppendFormatted(text, orderCode, separator);
    return text;
}

void CDateRecord::ParseLocal(std::wstring_view text)
{
    int orderCode = kDateOrderDayMonthYear;
    wchar_t separator = L'.';
    GetLocaleDateFormat(orderCode, separator);
    Parse(text, orderCode, separator);
}

std::wstring CDateRecord::FormatLocal() const
{
    int orderCode = kDateOrderDayMonthYear;
    wchar_t separator = L'.';
    GetLocaleDateFormat(orderCode, separator);
    return ToString(orderCode, separator);
}

void GetToday(CDateRecord& date)
{
    // Cleared first, so the early return below leaves all fields unknown.
    date = CDateRecord();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return;
    date.m_year = local.tm_year + 1900;
    date.m_month = local.tm_mon + 1;
    date.m_day = local.tm_mday;
}

void DateFormatFromPicture(std::wstring_view picture, std::wstring_view separatorItem, int& orderCode,
                           wchar_t& separator)
{
    separator = separatorItem.empty() ? L'.' : separatorItem.front();
    int positions[4] = {}; // by field code: the position (1 to 3) it got, 0 none
    int next = 1;
    for (const wchar_t ch : picture) {
        const int field = (ch == L'd' || ch == L'D') ? kFieldDay
            : (ch == L'M' || ch == L'm')             ? kFieldMonth
            : (ch == L'y' || ch == L'Y')             ? kFieldYear
                                                     : kFieldNone;
        // Only a letter's first occurrence counts, so "dd.MM.yyyy" gives day 1, month 2, year 3.
        if (field != kFieldNone && positions[field] == 0 && next <= 3) positions[field] = next++;
    }
    if (positions[kFieldDay] == 0 || positions[kFieldMonth] == 0 || positions[kFieldYear] == 0) {
        orderCode = kDateOrderDayMonthYear;
        return;
    }
    orderCode = 0;
    // The first position lands in bits 4-5. For "yyyy-MM-dd" day is 1 << 0, month 2 << 2 and year
    // 3 << 4, together 1 + 8 + 48 = 57.
    for (int field = kFieldDay; field <= kFieldYear; ++field)
        orderCode |= field << (2 * (3 - positions[field]));
}

void GetLocaleDateFormat(int& orderCode, wchar_t& separator)
{
    struct Format {
        int orderCode;
        wchar_t separator;
    };
    // Initialised on the first call only, so a later change of locale is not picked up.
    static const Format format = [] {
        Format result{};
        DateFormatFromPicture(GetUserLocaleString(kLocaleShortDate), GetUserLocaleString(kLocaleDateSeparator),
                              result.orderCode, result.separator);
        return result;
    }();
    orderCode = format.orderCode;
    separator = format.separator;
}

} // namespace talvorn
