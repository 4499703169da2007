#pragma once
// The program's command numbers as constants of namespace talvorn, one per
// line of platform/CommandTable.def (the table the resource compiler reads
// as well), and the whole table for code that lists or checks commands.

#include <cstddef>
#include <iterator>

namespace talvorn {

#define TALVORN_COMMAND(name, number) inline constexpr unsigned name = number;
#include "platform/CommandTable.def"
#undef TALVORN_COMMAND

struct CCommandEntry {
    const char* name;
    unsigned number;
};

inline constexpr CCommandEntry kCommandTable[] = {
#define TALVORN_COMMAND(name, number) {#name, number},
#include "platform/CommandTable.def"
#undef TALVORN_COMMAND
};

namespace detail {

consteval bool EachCommandNumberOnce()
{
    for (size_t i = 0; i < std::size(kCommandTable); ++i) {
        if (kCommandTable[i].number == 0 || kCommandTable[i].number > 0xFFFF) return false;
        for (size_t j = i + 1; j < std::size(kCommandTable); ++j)
            if (kCommandTable[i].number == kCommandTable[j].number) return false;
    }
    return true;
}

} // namespace detail

static_assert(detail::EachCommandNumberOnce(),
              "platform/CommandTable.def gives a command number twice or out of range");

// The table's name of a command number, or null when the table lacks it.
constexpr const char* CommandName(unsigned number)
{
    for (const CCommandEntry& entry : kCommandTable)
        if (entry.number == number) return entry.name;
    return nullptr;
}

} // namespace talvorn
