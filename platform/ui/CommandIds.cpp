/*
 * Translates command ids to wx ids and back through one table for the whole process, filled as
 * high commands are first used. The table is read and changed under its mutex, and its two
 * containers grow together without losing entries, so an id once given stays valid.
 */
#include "platform/ui/CommandIds.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace talvorn {

namespace {

struct IdMap {
    std::mutex mutex;
    std::unordered_map<unsigned, int> byCommand;
    std::vector<unsigned> commands; // index: wx id - kFirstMappedWxId
};

IdMap& Map()
{
    static IdMap map;
    return map;
}

} // namespace

int WxIdFromCommand(unsigned command)
{
    if (command < static_cast<unsigned>(kFirstMappedWxId)) return static_cast<int>(command);
    IdMap& map = Map();
    std::lock_guard guard(map.mutex);
    if (const auto found = map.byCommand.find(command); found != map.byCommand.end()) return found->second;
    const int id = kFirstMappedWxId + static_cast<int>(map.commands.size());
    if (id > kLastMappedWxId) return -1;
    map.byCommand.emplace(command, id);
    map.commands.push_back(command);
    return id;
}

unsigned CommandFromWxId(int id)
{
    if (id < kFirstMappedWxId) return static_cast<unsigned>(id);
    IdMap& map = Map();
    std::lock_guard guard(map.mutex);
    // The first mapped command has index 0, so 28002 reads the third entry; an id not yet given
    // out is returned unchanged.
    const size_t index = static_cast<size_t>(id - kFirstMappedWxId);
    return index < map.commands.size() ? map.commands[index] : static_cast<unsigned>(id);
}

} // namespace talvorn
