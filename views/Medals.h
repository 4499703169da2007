#pragma once
// Medals: marks that classify a game or a move. A medal set is a 32-bit
// value whose bits 0 to 15 name the sixteen medals; higher bits are ignored.

#include <cstdint>
#include <string>

namespace talvorn {

inline constexpr int kMedalCount = 16;
inline constexpr unsigned kFirstMedalStringId = 600;

// The medal's colour (0x00BBGGRR) by bit number.
uint32_t MedalColour(int bit);
// The name of one medal given as its bit value (string 600 + bit number,
// else the built-in English name); empty for 0 or beyond the sixteen.
std::wstring GetMedalName(uint32_t bit);
// The names of the set bits in ascending order, joined by ", ".
std::wstring FormatMedalNames(uint32_t medals);
// Number of medals in the set.
int CountMedals(uint32_t medals);

} // namespace talvorn
