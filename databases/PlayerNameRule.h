#pragma once
// How a player name typed into a search finds stored names, the same in
// every kind of database. Both texts split at their first comma into last
// name and first name (trimmed; a comma with or without a blank after it),
// cut to the lengths a native player record keeps. Letters compare without
// case by Unicode's rules (SearchFolding.h). Without a comma the typed text starts the stored last name; with one
// the last names are equal and the typed first name starts the stored one.
// So "Carlsen, M", "Carlsen,M" and "carlsen,m" all find "Carlsen,Magnus".

#include <cstddef>
#include <string>
#include <string_view>

namespace talvorn {

// The characters of a last and a first name a native player record keeps.
constexpr size_t kStoredLastNameLength = 29;
constexpr size_t kStoredFirstNameLength = 19;

class CPlayerNameRule {
public:
    explicit CPlayerNameRule(std::wstring_view typed);

    bool IsEmpty() const { return m_last.empty() && m_first.empty() && !m_wholeLast; }
    bool Matches(std::wstring_view stored) const;

    // The typed name's parts as a native player record stores them.
    const std::wstring& LastName() const { return m_last; }
    const std::wstring& FirstName() const { return m_first; }
    // A comma after some last name: the whole last name must match.
    bool WholeLastName() const { return m_wholeLast; }

private:
    std::wstring m_last;
    std::wstring m_first;
    std::wstring m_foldedLast;
    std::wstring m_foldedFirst;
    bool m_wholeLast = false;
};

// A player name split as the rule splits it (last and first name, cut).
void SplitStoredPlayerName(std::wstring_view name, std::wstring& last, std::wstring& first);

} // namespace talvorn
