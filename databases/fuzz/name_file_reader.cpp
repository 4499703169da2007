// Feeds arbitrary bytes to a name file. The first byte picks the record kind;
// the rest is the file, which is opened, walked in order, measured, listed by
// most games and then given a few names to find or add.

#include "databases/native/NameFiles.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace talvorn;

template <class File, class Record>
void Exercise(const std::vector<unsigned char>& bytes, const std::vector<Record>& keys)
{
    CMemFile stream(bytes);
    File file;
    try {
        file.OpenStream(stream, false, L"fuzz");
        std::vector<int32_t> order;
        file.CollectInOrder(order);
        file.GetHeight(file.GetRoot());
        std::vector<std::wstring> names;
        file.GetTopNameRecords(names, [](const Record&) { return std::wstring(L"x"); });
        for (const Record& key : keys)
            file.AddGame(key);
        file.CollectInOrder(order);
        file.Verify();
    } catch (const CFileException&) {
        // A damaged file is reported, never followed.
    }
}

template <class Record>
std::vector<Record> Keys(uint8_t seed)
{
    std::vector<Record> keys(3);
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string text(1 + (seed + i) % 5, static_cast<char>('A' + (seed * (i + 3)) % 26));
        if constexpr (std::is_same_v<Record, PlayerRecord>)
            keys[i].m_last = text;
        else if constexpr (std::is_same_v<Record, TournamentRecord> || std::is_same_v<Record, SourceRecord>)
            keys[i].m_title = text;
        else
            keys[i].m_name = text;
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::vector<unsigned char> bytes(data + 1, data + size);
    const uint8_t seed = data[0] >> 3;
    switch (data[0] % 5) {
    case 0: Exercise<CPlayerFile>(bytes, Keys<PlayerRecord>(seed)); break;
    case 1: Exercise<CTournamentFile>(bytes, Keys<TournamentRecord>(seed)); break;
    case 2: Exercise<CTeamFile>(bytes, Keys<TeamRecord>(seed)); break;
    case 3: Exercise<CSourceFile>(bytes, Keys<SourceRecord>(seed)); break;
    default: Exercise<CAnnotatorFile>(bytes, Keys<AnnotatorRecord>(seed)); break;
    }
    return 0;
}
