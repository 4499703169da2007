/*
 * Turns header fields into text and back, and compares two headers. The readers and writers of
 * tournament types and medals share the tables in the unnamed namespace, where a name's place
 * gives its number or bit, so reordering a table changes the meaning of stored values. The parsers
 * answer text they can't read with zero instead of an error. The free functions keep no state
 * between calls and can be used in any order.
 */
#include "core/chess/GameHeader.h"

#include "core/util/Roman.h"

#include <algorithm>
#include <climits>
#include <cwctype>

namespace talvorn {

// Results are compared through GetResult, so the stored numbers 3 and -1 are equal because both
// read as ongoing. The event's m_type and the header's m_deleted are among the fields that take no
// part, so headers that differ only there are equal.
bool CGameHeader::operator==(const CGameHeader& other) const
{
    return m_white == other.m_white && m_black == other.m_black && m_event.m_name == other.m_event.m_name &&
        m_event.m_site == other.m_event.m_site && m_event.m_date == other.m_event.m_date &&
        m_event.m_category == other.m_event.m_category && m_event.m_rounds == other.m_event.m_rounds &&
        m_eco == other.m_eco && m_whiteTeam == other.m_whiteTeam && m_blackTeam == other.m_blackTeam &&
        m_whiteElo == other.m_whiteElo && m_blackElo == other.m_blackElo && GetResult() == other.GetResult() &&
        m_timeControl == other.m_timeControl && m_date == other.m_date &&
        std::equal(m_round, m_round + 3, other.m_round) && m_whiteClock == other.m_whiteClock &&
        m_blackClock == other.m_blackClock && m_medals == other.m_medals && m_extraTags == other.m_extraTags &&
        m_resultReason == other.m_resultReason;
}

// Only trailing zeros are dropped, since a zero before a later number has to keep its place: 3, 0,
// 2 gives "3.0.2", 3, 0, 0 gives "3", and three zeros give an empty text.
std::wstring CGameHeader::GetRoundText() const
{
    int last = 2;
    while (last >= 0 && m_round[last] == 0)
        --last;
    std::wstring text;
    for (int i = 0; i <= last; ++i) {
        if (i) text += L'.';
        text += std::to_wstring(m_round[i]);
    }
    return text;
}

// Reads up to three numbers parted by dots and stops at the first thing that doesn't fit, leaving
// the numbers not reached at 0. A "?" is read as 0 and keeps its place: "?.2" gives 0, 2, 0.
void CGameHeader::SetRoundText(std::wstring_view text)
{
    m_round[0] = m_round[1] = m_round[2] = 0;
    size_t pos = 0;
    for (int i = 0; i < 3 && !text.empty(); ++i) {
        bool negative = false;
        size_t p = pos;
        if (p < text.size() && (text[p] == L'-' || text[p] == L'+')) {
            negative = text[p] == L'-';
            ++p;
        }
        long long value = 0;
        bool digits = false;
        while (p < text.size() && text[p] >= L'0' && text[p] <= L'9') {
            // Held at INT_MAX after every digit, so a long run of digits overflows neither value
            // nor the 32-bit field.
            value = std::min<long long>(value * 10 + (text[p] - L'0'), INT_MAX);
            digits = true;
            ++p;
        }
        // A sign without digits doesn't advance pos, so the test for a dot below meets the sign
        // and ends the reading.
        if (digits) pos = p;
        if (negative && value > 0) return;
        m_round[i] = static_cast<int32_t>(value);
        if (pos >= text.size()) return;
        if (text[pos] == L'?') ++pos;
        if (pos >= text.size() || text[pos] != L'.') return;
        ++pos;
    }
}

// "B12" has index 112 and gives 113 * 128 = 14464. The added 1 keeps 0 free to mean no code.
// Characters after the third are ignored.
int ParseEcoCode(std::wstring_view text)
{
    if (text.size() < 3) return 0;
    const wchar_t letter = text[0];
    if (letter < L'A' || letter > L'E') return 0;
    if (text[1] < L'0' || text[1] > L'9' || text[2] < L'0' || text[2] > L'9') return 0;
    const int index = (letter - L'A') * 100 + (text[1] - L'0') * 10 + (text[2] - L'0');
    return (index + 1) * 128;
}

// "B12" gives 14591, the last of the 128 sub-codes of its index. A text too short to hold a code
// sets no limit, as 0xFFFF lies above 64127, the last value of "E99".
int EcoCodeUpperBound(std::wstring_view text)
{
    if (text.size() < 3) return 0xFFFF;
    return ParseEcoCode(text) + 127;
}

std::wstring FormatEcoCode(int code)
{
    if (code < 128) return {};
    // The shift drops the sub-code, so 14470 gives index 112 and "B12". Codes past the last index
    // are shown as "E99".
    const int index = std::min(code >> 7, 500) - 1;
    std::wstring text;
    text += static_cast<wchar_t>(L'A' + index / 100);
    text += static_cast<wchar_t>(L'0' + index % 100 / 10);
    text += static_cast<wchar_t>(L'0' + index % 10);
    return text;
}

namespace {

constexpr const wchar_t* kTournamentKinds[] = {L"game", L"match", L"tourn", L"swiss",
                                               L"team", L"k.o.",  L"simul", L"schev"};
constexpr const wchar_t* kTimeFlagNames[] = {L"blitz", L"rapid", L"corr"};
constexpr int kTimeFlags[] = {0x20, 0x40, 0x80};

constexpr const wchar_t* kMedalKeywords[16] = {
    L"best_game", L"tourn_decisive", L"sample_opening", L"important_novelty", L"pawnstructure",
    L"strategy",  L"tactics",        L"attack",         L"defense",           L"sacrifice",
    L"material",  L"pieceplay",      L"endgame",        L"tactical_blunder",  L"strategical_blunder",
    L"user",
};

bool IsBlank(wchar_t c) { return c != 0 && std::iswspace(static_cast<wint_t>(c)); }

std::wstring Trim(std::wstring_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return std::wstring(text.substr(begin, end - begin));
}

void Capitalise(std::wstring& text)
{
    if (!text.empty()) text[0] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[0])));
}

} // namespace

// The names are found anywhere in the text, in lower case only, and the first in table order wins:
// "team-swiss" counts as swiss. "swiss(rapid)" gives 4 | 0x40 = 0x44.
void ParseTournamentType(CGameEventInfo& event, std::wstring_view text)
{
    int type = 0;
    for (int kind = 0; kind < 8; ++kind)
        if (text.find(kTournamentKinds[kind]) != std::wstring_view::npos) {
            type = kind + 1;
            break;
        }
    for (int flag = 0; flag < 3; ++flag)
        if (text.find(kTimeFlagNames[flag]) != std::wstring_view::npos) {
            type |= kTimeFlags[flag];
            break;
        }
    event.m_type = type;
}

std::wstring FormatTournamentType(const CGameEventInfo& event)
{
    const int kind = event.m_type & 0x1F;
    std::wstring text = kind >= 1 && kind <= 8 ? kTournamentKinds[kind - 1] : L"";
    const int flags = event.m_type & 0xE0;
    // The flags are compared for equality, so a type with two time flags set shows neither.
    for (int flag = 0; flag < 3; ++flag)
        if (flags == kTimeFlags[flag]) {
            if (text.empty())
                text = kTimeFlagNames[flag];
            else
                text += std::wstring(L"(") + kTimeFlagNames[flag] + L")";
        }
    return text;
}

int MedalBitFromKeyword(std::wstring_view keyword)
{
    for (int bit = 0; bit < 16; ++bit)
        if (keyword == kMedalKeywords[bit]) return 1 << bit;
    return 0;
}

// With several bits set the highest wins: 5 has bits 0 and 2 and gives "sample_opening".
std::wstring MedalKeywordOfBit(int bits)
{
    for (int bit = 15; bit >= 0; --bit)
        if (bits & (1 << bit)) return kMedalKeywords[bit];
    return {};
}

// Unknown words add no bit, and repeated ones change nothing.
int ParseMedalKeywords(std::wstring_view text)
{
    int bits = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == L',' || IsBlank(text[pos])))
            ++pos;
        const size_t start = pos;
        while (pos < text.size() && text[pos] != L',' && !IsBlank(text[pos]))
            ++pos;
        if (pos > start) bits |= MedalBitFromKeyword(text.substr(start, pos - start));
    }
    return bits;
}

std::wstring FormatMedalKeywords(int bits)
{
    std::wstring text;
    for (int bit = 0; bit < 16; ++bit)
        if (bits & (1 << bit)) {
            if (!text.empty()) text += L", ";
            text += kMedalKeywords[bit];
        }
    return text;
}

std::wstring FormatTeamTitle(const CGameTeamInfo& team)
{
    if (team.m_name.empty()) return {};
    std::wstring text = team.m_name;
    if (team.m_edition != 0) {
        text += L' ';
        AppendRomanNumber(text, team.m_edition);
    }
    if (team.m_year != 0) {
        auto twoDigits = [](int value) {
            // The second modulo brings a negative year into 0 to 99, so both characters are
            // digits.
            value = ((value % 100) + 100) % 100;
            return std::wstring{static_cast<wchar_t>(L'0' + value / 10), static_cast<wchar_t>(L'0' + value % 10)};
        };
        text += L' ';
        text += twoDigits(team.m_year);
        // The modulo also carries a season over the century: 1999 gives "99/00".
        if (team.m_season) text += L'/' + twoDigits(team.m_year + 1);
    }
    return text;
}

// Only the first comma splits, so "a, b, c" gives the last name "a" and the first name "b, c". The
// view must not refer to lastName, which is written before the first name is cut from it.
void SplitNameAtCommaAsTyped(std::wstring_view name, std::wstring& firstName, std::wstring& lastName)
{
    const size_t comma = name.find(L',');
    if (comma == std::wstring_view::npos || comma == 0) {
        lastName = Trim(name);
        firstName.clear();
        return;
    }
    lastName = Trim(name.substr(0, comma));
    firstName = Trim(name.substr(comma + 1));
}

void SplitNameAtComma(std::wstring_view name, std::wstring& firstName, std::wstring& lastName)
{
    SplitNameAtCommaAsTyped(name, firstName, lastName);
    Capitalise(lastName);
    Capitalise(firstName);
}

} // namespace talvorn
