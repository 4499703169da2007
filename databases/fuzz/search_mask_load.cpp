// Feeds arbitrary bytes to the search mask's Load, then uses what it read:
// saves it, writes the online query and matches a header.

#include "databases/HeaderSearchMask.h"
#include "platform/MemFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace talvorn;
    CMemFile stream(data, size);
    CHeaderSearchMask mask;
    mask.Load(stream);
    CMemFile saved;
    mask.Save(saved);
    CMemFile query;
    mask.WriteOnlineQuery(query);
    CGameHeader header;
    header.m_white = L"Smith, John";
    header.m_black = L"Doe";
    header.m_eco = L"B20";
    header.m_event.m_name = L"Open";
    header.m_date = CDateRecord(2000, 1, 1);
    header.SetResult(GameResult::Draw);
    header.m_whiteElo = 2500;
    mask.MatchesHeader(header);
    mask.IsAnyCriterionSet();
    saved.SeekToBegin();
    CHeaderSearchMask again;
    again.Load(saved);
    return 0;
}
