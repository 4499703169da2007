#pragma once
// A player name as typed into a search, matched against the stored player
// records. The text splits at its first comma into last name and first name
// (both trimmed, written in the code page as stored, letters it cannot hold
// in Latin letters, and cut to their field sizes). Letters compare without
// case: without a comma the text starts the stored last name; with one the
// last names are equal and the typed first name starts the stored one. A
// typed character that the code page cannot hold in any form matches nothing:
// the "?" stored in its place stands for any such character.
//
// The player tree orders names as case-sensitive byte strings, so a tree
// walk asks, for the range of last names a subtree can hold, whether any
// name in it can match; only such subtrees are visited.

#include "databases/native/NameRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

// The lowest byte of each byte's class of letters that differ only in case,
// in the system ANSI code page (with UTF-8 only ASCII letters fold).
std::array<uint8_t, 256> ByteCaseClasses();

class CPlayerNameMatch {
public:
    explicit CPlayerNameMatch(const std::wstring& name);

    bool Matches(const PlayerRecord& record) const;
    // Whether a matching record's last name can lie between low and high
    // (both included; none: unbounded).
    bool MayMatchBetween(const std::string* low, const std::string* high) const;

private:
    bool StartsWith(const std::string& stored, const std::string& key) const;
    // The smallest last name at or above low that matches the typed one.
    bool SmallestMatchAtLeast(const std::string& low, std::string& match) const;
    void AppendLowest(std::string& text, size_t from) const;

    // Bytes of the system code page that are the same letter but for case
    // share a class.
    std::array<uint8_t, 256> m_class{};
    std::string m_last;
    std::string m_first;
    bool m_wholeLast = false;
    bool m_findsNothing = false;
    // Per byte of the typed last name, the bytes of its class, ascending.
    std::vector<std::string> m_members;
};

} // namespace talvorn
