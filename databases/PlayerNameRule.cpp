/*
 * Tests stored player names against a typed one after giving both the same split, cut and case
 * folding. The typed side is prepared once in the constructor, so one rule can serve many names.
 */
#include "databases/PlayerNameRule.h"

#include "core/chess/GameHeader.h"
#include "core/util/SearchFolding.h"

namespace talvorn {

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
    // A comma in first place has no last name before it: ",Magnus" keeps the prefix test, which an
    // empty last name always passes.
    m_wholeLast = comma != std::wstring_view::npos && comma != 0;
    m_foldedLast = FoldForSearch(m_last);
    m_foldedFirst = FoldForSearch(m_first);
}

bool CPlayerNameRule::Matches(std::wstring_view stored) const
{
    std::wstring last;
    std::wstring first;
    SplitStoredPlayerName(stored, last, first);
    const std::wstring foldedLast = FoldForSearch(last);
    if (m_wholeLast ? foldedLast != m_foldedLast : !foldedLast.starts_with(m_foldedLast)) return false;
    return m_foldedFirst.empty() || FoldForSearch(first).starts_with(m_foldedFirst);
}

} // namespace talvorn
