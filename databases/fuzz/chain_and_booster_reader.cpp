// Feeds arbitrary bytes to the chain file and the search booster. The first
// byte picks the reader; for chains the next bytes give a pair and numbers to
// collect, insert and remove.

#include "databases/native/BlockFile.h"
#include "databases/native/SearchBooster.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace talvorn;

void Chains(const uint8_t* control, CMemFile& stream)
{
    CBlockFile chains(kChainBlockSize);
    chains.OpenStream(stream, false, L"fuzz.cib");
    const SlotPair pair{control[0] % 8 - 1, control[1] % 8 - 1};
    std::vector<int> games;
    chains.CollectPairGames(pair, (control[2] & 1) != 0, games);
    SlotPair changed = chains.InsertIntoChain(pair, control[2]);
    changed = chains.RemoveFromChain(changed, control[3]);
    const int numbers[] = {1000, 1001, 1002};
    chains.AppendToChain(changed, numbers, 3);
}

void Booster(const uint8_t* control, CMemFile& stream)
{
    CSearchBoosterFile booster;
    booster.OpenStream(stream, false, L"fuzz.krb");
    const CPosition position(L"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    std::vector<int> candidates;
    booster.FindCandidates(position, control[0], candidates);
    int numbers[] = {0, control[1], control[2]};
    booster.FilterCandidates(position, numbers, 3);
    const int removed[] = {control[3] % 4, 5};
    booster.DeleteRecords(removed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5) return 0;
    CMemFile stream(data + 5, size - 5);
    try {
        if (data[0] & 1)
            Chains(data + 1, stream);
        else
            Booster(data + 1, stream);
    } catch (const CFileException&) {
        // Damage is reported, never followed.
    }
    return 0;
}
