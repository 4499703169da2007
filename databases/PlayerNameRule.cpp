#include "databases/PlayerNameRule.h"

#include "core/chess/GameHeader.h"
#include "core/util/TextUtilities.h"

#include <algorithm>

namespace talvorn {

namespace {

bool StartsWithFolded(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), text.begin(),
                   [](wchar_t a, wchar_t b) { return FoldCase(a) == FoldCase(b); });
}

} // namespace

void SplitStoredPlayerName(std::wstring_view name, std::wstring& last, std::wstring& first)
{
    SplitNameAtComma(name, first, last);
    if (last.size() > kStoredLastNameLength) last.resize(kStoredLastNameLength);
    if (first.size() > kStoredFirstNameLength) first.resize(kStoredFirstNameLength);
}

CPlayerNameRule::CPlayerNameRule(std::wstring_view typed)
{
    SplitStoredPlayerName(typed, m_last, m_first);
    const size_t comma = typed.find(L',');
    m_wholeLast = comma != std::wstring_view::npos && comma != 0;
}

bool CPlayerNameRule::Matches(std::wstring_view stored) const
{
    std::wstring last;
    std::wstring first;
    SplitStoredPlayerName(stored, last, first);
    if (m_wholeLast && last.size() != m_last.size()) return false;
    return StartsWithFolded(last, m_last) && StartsWithFolded(first, m_first);
}

} // namespace talvorn
