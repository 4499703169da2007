// Feeds arbitrary bytes to the game-stream decoder and the online record
// decoder. Whatever they build must be a legal tree that codes and decodes
// back to itself.

#include "core/binary/GameMoveCoder.h"
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"
#include "core/tests/MoveTreeCompare.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace talvorn {

namespace {

// The positions are built once and shared by all runs, so callers get a const reference. The
// remainder keeps any selector in range: 5 picks the third.
const CPosition& StartFor(uint8_t selector)
{
    static const CPosition positions[] = {
        CPosition(std::wstring_view(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")),
        CPosition(std::wstring_view(L"r3k2r/pPp2ppp/8/3pP3/8/8/PpP2PPP/R3K2R w KQkq d6 0 1")),
        CPosition(std::wstring_view(L"3k4/7Q/8/8/8/QQQ5/1p6/K7 b - - 0 1")),
    };
    return positions[selector % 3];
}

} // namespace

} // namespace talvorn

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // The first byte steers the run and is not decoded: bit 0 picks the decoder, bit 1 the coder,
    // the upper six bits the start. So 6 (binary 110) means a tree, the native coder and the
    // second position.
    const uint8_t mode = data[0];
    const CPosition& start = StartFor(mode >> 2);
    ++data;
    --size;
    if ((mode & 1) == 0) {
        CGameMoveCoder coder = (mode & 2) != 0 ? CGameMoveCoder::Native() : CGameMoveCoder::Online();
        CMoveLine tree;
        // The result is ignored on purpose: arbitrary bytes may fail to decode, yet whatever was
        // built until then must still survive the round trip. The second decode reads the
        // encoder's own bytes, so there a failure aborts.
        coder.DecodeTree(start, tree, data, size);
        std::vector<uint8_t> bytes;
        coder.EncodeTree(start, tree, bytes);
        CMoveLine again;
        if (!coder.DecodeTree(start, again, bytes.data(), bytes.size()) || !SameMoveTree(tree, again, false))
            std::abort();
    } else {
        CMoveLine line;
        DecodeMoveBytes(start, line, data, size);
        const std::vector<uint8_t> record = EncodeMoveBytes(start, line);
        CMoveLine again;
        if (!DecodeMoveBytes(start, again, record.data(), record.size()) || !SameMoveTree(line, again, false))
            std::abort();
    }
    return 0;
}
