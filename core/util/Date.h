#pragma once
// A calendar date whose fields may be unknown (0), with the program's date
// text forms: three fields in an order given by a field order code, joined by
// a separator, "??" or "????" standing for an unknown field.
//
// Field order code: three 2-bit field codes, the first field in bits 4-5, the
// second in bits 2-3, the third in bits 0-1; 1 day, 2 month, 3 year, 0 none.

#include <cstdint>
#include <string>
#include <string_view>

namespace talvorn {

constexpr int kDateOrderDayMonthYear = 27; // 01 10 11
constexpr int kDateOrderYearMonthDay = 57; // 11 10 01

class CDateRecord {
public:
    CDateRecord() = default;
    CDateRecord(int32_t year, int32_t month, int32_t day) : m_year(year), m_month(month), m_day(day) { }

    // Fields below 0 become 0; year, month and day are cut to 3000, 12, 31.
    void Clamp();
    // Reads the fields in the given order; never fails: unreadable fields
    // become 0, fields after a missing separator keep their values, and the
    // record is clamped.
    void Parse(std::wstring_view text, int orderCode, wchar_t separator);
    void AppendFormatted(std::wstring& text, int orderCode, wchar_t separator) const;
    std::wstring ToString(int orderCode, wchar_t separator) const;
    // Parse and ToString with the user locale's order and separator.
    void ParseLocal(std::wstring_view text);
    std::wstring FormatLocal() const;

    bool operator==(const CDateRecord&) const = default;

    int32_t m_year = 0;
    int32_t m_month = 0;
    int32_t m_day = 0;
};

// Today's local date (each field 0 when the local time can't be determined).
void GetToday(CDateRecord& date);

// The field order code and separator of a short date picture ("dd.MM.yyyy")
// and a separator item: the separator is the item's first character ("."
// when empty); the order comes from the first "d"/"D", "M"/"m", "y"/"Y" of the
// picture, 27 (day, month, year) unless all three are found.
void DateFormatFromPicture(std::wstring_view picture, std::wstring_view separatorItem, int& orderCode,
                           wchar_t& separator);
// The same for the user's locale (worked out once).
void GetLocaleDateFormat(int& orderCode, wchar_t& separator);

} // namespace talvorn
