// Feeds arbitrary bytes as a position text, a move list and an option value
// ("position|moves|value") through the host-text readers and the position
// import, then checks that the imported position is sound: both kings on the
// board and the incremental keys equal to a fresh computation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engines/skarrow/BoardSetup.h"
#include "engines/skarrow/Driver.h"
#include "engines/skarrow/HostText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace skarrow;
    static const bool prepared = PrepareEngine(MallocMemory(), 0);
    if (!prepared) std::abort();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('|');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('|', first + 1);
    const std::string position = input.substr(0, first);
    const std::string moves = first == std::string::npos ? std::string() : input.substr(first + 1, second - first - 1);
    const std::string value = second == std::string::npos ? std::string() : input.substr(second + 1);

    std::u16string wide(value.begin(), value.end());
    const long long decimal = ReadDecimal(wide.c_str());
    if (decimal > (1LL << 40) || decimal < -(1LL << 40)) std::abort();

    static EngThinkRecord think;
    think = EngThinkRecord{};
    think.startFlag = position.empty() ? 1 : 0;
    ReadHostPosition(position.c_str(), think);
    const std::vector<EngMove> list = ReadHostMoves(moves.c_str());
    for (const EngMove& move : list)
        if (move.from > 63 || move.to > 63 || (move.promotion && (move.promotion < 2 || move.promotion > 5)))
            std::abort();
    const size_t count = list.size() < 512 ? list.size() : 512;
    if (count > 0) std::memcpy(think.moves, list.data(), count * sizeof(EngMove));
    think.moveCount = static_cast<uint16_t>(count);
    ImportPosition(think);

    SearchBlock& block = MainBlock();
    if (block.kingSquare[0] > 63 || block.kingSquare[1] > 63) std::abort();
    const uint64_t key = block.hashKey;
    const uint64_t pawnKey = block.pawnHashKey;
    ComputeBoardState(block);
    if (block.hashKey != key || block.pawnHashKey != pawnKey) std::abort();
    return 0;
}
