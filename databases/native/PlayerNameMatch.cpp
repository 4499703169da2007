/*
 * Typed names and stored records are compared through a table that gives each byte the lowest byte
 * of its case class. The constructor prepares the typed name as field bytes and lists, for each
 * byte of the last name, the bytes that may stand in its place. Matches tests one record with the
 * table. MayMatchBetween uses the lists to construct the smallest matching last name at or above a
 * lower bound, then compares it with the upper bound.
 */
#include "databases/native/PlayerNameMatch.h"

#include "core/chess/StoredTextChars.h"
#include "core/util/CodePage.h"
#include "core/util/TextUtilities.h"
#include "databases/PlayerNameRule.h"

#include <algorithm>
#include <mutex>

namespace talvorn {

namespace {

// The lowest byte of each byte's class.
using CaseClasses = std::array<uint8_t, 256>;

// Single-byte code pages fold every byte's character; with UTF-8 as the
// system code page only ASCII letters fold (a character of several bytes
// compares by its bytes).
CaseClasses BuildCaseClasses(unsigned codePage)
{
    std::array<wchar_t, 256> folded{};
    for (int b = 0; b < 256; ++b) {
        wchar_t ch = static_cast<wchar_t>(b);
        if (codePage != kCodePageUtf8) {
            const std::wstring decoded = CodePageToWide(std::string(1, static_cast<char>(b)), codePage);
            // A byte that doesn't decode to exactly one character keeps its own value as its
            // character.
            if (decoded.size() == 1) ch = decoded[0];
        } else if (b >= 0x80) {
            ch = static_cast<wchar_t>(0x10000 + b); // a class of its own
        }
        folded[static_cast<size_t>(b)] = ch < 0x10000 ? FoldCase(ch) : ch;
    }
    CaseClasses classes{};
    for (size_t b = 0; b < 256; ++b) {
        size_t low = 0;
        // Ends at b itself at the latest, so a byte that shares its character with no lower one is
        // its own class.
        while (folded[low] != folded[b])
            ++low;
        classes[b] = static_cast<uint8_t>(low);
    }
    return classes;
}

} // namespace

CaseClasses ByteCaseClasses()
{
    static std::mutex lock;
    static unsigned builtFor = 0;
    static CaseClasses classes;
    const std::lock_guard<std::mutex> guard(lock);
    const unsigned codePage = GetSystemAnsiCodePage();
    // Rebuilt whenever the system code page differs from the one the table was built for; the lock
    // covers both the check and the copy returned.
    if (builtFor != codePage) {
        classes = BuildCaseClasses(codePage);
        builtFor = codePage;
    }
    return classes;
}

CPlayerNameMatch::CPlayerNameMatch(const std::wstring& name)
{
    const CPlayerNameRule rule(name);
    m_last = ToFieldText(rule.LastName(), kStoredLastNameLength);
    m_first = ToFieldText(rule.FirstName(), kStoredFirstNameLength);
    for (std::wstring part : {rule.LastName(), rule.FirstName()}) {
        int unknown = 0;
        MakeCodePageText(part, kCodePageAnsi, &unknown);
        // One such character in either part is enough to make the whole search find nothing.
        m_findsNothing |= unknown > 0;
    }
    m_wholeLast = rule.WholeLastName();
    m_class = ByteCaseClasses();
    for (const char ch : m_last) {
        std::string members;
        // Ascending order matters: AppendLowest takes the front as the smallest, and
        // SmallestMatchAtLeast takes the first larger member as the next one up.
        for (int b = 0; b < 256; ++b) {
            if (m_class[static_cast<size_t>(b)] == m_class[static_cast<uint8_t>(ch)])
                members.push_back(static_cast<char>(b));
        }
        m_members.push_back(members);
    }
}

bool CPlayerNameMatch::StartsWith(const std::string& stored, const std::string& key) const
{
    if (stored.size() < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (m_class[static_cast<uint8_t>(stored[i])] != m_class[static_cast<uint8_t>(key[i])]) return false;
    }
    return true;
}

bool CPlayerNameMatch::Matches(const PlayerRecord& record) const
{
    if (m_findsNothing) return false;
    // Folding works byte by byte, so equal sizes plus the prefix test below mean equal last names.
    if (m_wholeLast && record.m_last.size() != m_last.size()) return false;
    return StartsWith(record.m_last, m_last) && StartsWith(record.m_first, m_first);
}

void CPlayerNameMatch::AppendLowest(std::string& text, size_t from) const
{
    for (size_t i = from; i < m_members.size(); ++i)
        text.push_back(m_members[i].front());
}

bool CPlayerNameMatch::SmallestMatchAtLeast(const std::string& low, std::string& match) const
{
    const size_t length = m_members.size();
    size_t i = 0;
    for (; i < length; ++i) {
        if (i == low.size()) {
            // low is a prefix: the lowest completion lies above it.
            match = low;
            AppendLowest(match, i);
            return true;
        }
        if (m_members[i].find(low[i]) == std::string::npos) break;
    }
    // low matches already: all typed bytes fit, and extra bytes are allowed unless the last name
    // is whole.
    if (i == length && (!m_wholeLast || low.size() == length)) {
        match = low;
        return true;
    }
    // Raise the last byte that can be raised within its class: at the first
    // mismatch, or before it, or (a whole name shorter than low) anywhere.
    for (size_t j = i == length ? length : i + 1; j-- > 0;) {
        for (const char member : m_members[j]) {
            if (static_cast<uint8_t>(member) > static_cast<uint8_t>(low[j])) {
                match.assign(low, 0, j);
                match.push_back(member);
                AppendLowest(match, j + 1);
                return true;
            }
        }
    }
    return false;
}

bool CPlayerNameMatch::MayMatchBetween(const std::string* low, const std::string* high) const
{
    if (m_findsNothing) return false;
    std::string match;
    // Without a lower bound the empty string serves, as it sorts before every name.
    if (!SmallestMatchAtLeast(low != nullptr ? *low : std::string(), match)) return false;
    // match is the smallest candidate, so if it lies above high, the others do too.
    return high == nullptr || match <= *high;
}

} // namespace talvorn
