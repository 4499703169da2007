/*
 * Maps medal bits to names and colours through one table indexed by bit number. FormatMedalNames
 * takes the bits of a set one at a time and has GetMedalName look up each.
 */
#include "views/Medals.h"

#include "core/util/NextSetBit.h"
#include "core/util/StringTable.h"

#include <array>
#include <bit>

namespace talvorn {

namespace {

struct MedalEntry {
    const wchar_t* m_name;
    uint32_t m_colour;
};

// The position in the table is the bit number and also the offset of the string resource, so
// reordering entries would change what existing bit values mean.
constexpr std::array<MedalEntry, kMedalCount> kMedals = {{
    {L"'Best game'", 0x00C0FF},
    {L"Decided tournament", 0xFF00FF},
    {L"Model game", 0x800000},
    {L"Novelty", 0xFF0000},
    {L"Pawn structure", 0x808000},
    {L"Strategy", 0x008080},
    {L"Tactics", 0x000080},
    {L"Attack", 0x00FFFF},
    {L"Defense", 0xFFFFFF},
    {L"Sacrifice", 0x0000FF},
    {L"Material", 0x800080},
    {L"Piece Play", 0x00FF00},
    {L"Endgame", 0x008000},
    {L"Tactical blunder", 0x000000},
    {L"Strategical blunder", 0x808080},
    {L"User", 0xFFFF00},
}};

} // namespace

uint32_t MedalColour(int bit) { return bit >= 0 && bit < kMedalCount ? kMedals[static_cast<size_t>(bit)].m_colour : 0; }

std::wstring GetMedalName(uint32_t bit)
{
    if (bit == 0) return {};
    // The highest set bit decides, as shifting right until the value is 1 does.
    const unsigned index = static_cast<unsigned>(std::bit_width(bit)) - 1;
    // Value 8 has a bit width of 4 and so index 3, "Novelty"; 0x10000 gives index 16 and yields no
    // name.
    if (index >= static_cast<unsigned>(kMedalCount)) return {};
    const std::wstring& text = LoadResourceString(kFirstMedalStringId + index);
    return text.empty() ? std::wstring(kMedals[index].m_name) : text;
}

std::wstring FormatMedalNames(uint32_t medals)
{
    std::wstring text;
    uint32_t cursor = 0;
    while (const uint32_t bit = NextSetBit(medals, cursor)) {
        if (!text.empty()) text += L", ";
        text += GetMedalName(bit);
    }
    return text;
}

// The mask drops the bits above the sixteen medals: 0x10003 counts as 2.
int CountMedals(uint32_t medals) { return std::popcount(medals & 0xFFFFu); }

} // namespace talvorn
