#pragma once
// A player name as typed into a search, matched against the stored player
// records. The text splits at its first comma into last name and first name
// (both trimmed, cut to their field sizes as stored). Letters compare without
// case: without a comma the text starts the stored last name; with one the
// last names are equal and the typed first name starts the stored one.
//
// The player tree orders names as case-sensitive byte strings, so the names
// that match lie between the typed last name with every letter in its lowest
// byte form and the one with every letter in its highest; the tree walk
// visits only the subtrees that can reach into that range.

#include "databases/native/NameRecords.h"

#include <array>
#include <cstdint>
#include <string>

namespace talvorn {

class CPlayerNameMatch {
public:
    explicit CPlayerNameMatch(const std::wstring& name);

    bool Matches(const PlayerRecord& record) const;
    // Whether a matching record can order before (after) this one.
    bool MayMatchBefore(const PlayerRecord& record) const;
    bool MayMatchAfter(const PlayerRecord& record) const;

private:
    bool StartsWith(const std::string& stored, const std::string& key) const;

    // Bytes of the system code page that are the same letter but for case
    // share a class.
    std::array<uint8_t, 256> m_class{};
    std::string m_last;
    std::string m_first;
    bool m_wholeLast = false;
    std::string m_lowest;
    std::string m_highest;
};

} // namespace talvorn
