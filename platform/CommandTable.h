#pragma once
// The program's command numbers as constants of namespace talvorn, one per
// line of platform/CommandTable.def (the table the resource compiler reads
// as well), and the whole table for code that lists or checks commands.

#include <cstddef>
#include <iterator>
#include <string_view>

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

// Whether the number is a command of the table: one of its lines, or inside a
// block declared by an X_FIRST and an X_LAST line.
constexpr bool IsTableCommand(unsigned number)
{
    if (CommandName(number) != nullptr) return true;
    constexpr std::string_view first = "_FIRST", last = "_LAST";
    for (const CCommandEntry& start : kCommandTable) {
        const std::string_view name = start.name;
        if (!name.ends_with(first) || number < start.number) continue;
        const std::string_view block = name.substr(0, name.size() - first.size());
        for (const CCommandEntry& end : kCommandTable) {
            const std::string_view endName = end.name;
            if (endName.size() == block.size() + last.size() && endName.starts_with(block) && endName.ends_with(last) &&
                number <= end.number)
                return true;
        }
    }
    return false;
}

} // namespace talvorn
