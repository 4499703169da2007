// Feeds arbitrary bytes to the container's block decoders: the first byte
// picks the Huffman stage, the LZ stage or a whole compressed block; the rest
// is the stage's input.

#include "databases/archive/ArchiveDecoder.h"
#include "platform/Exception.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static CArchiveDecoder decoder;
    static std::vector<uint8_t> out(kArchiveHuffmanBufferSize);
    try {
        switch (data[0] % 3) {
        case 0: decoder.DecodeHuffman(data + 1, size - 1, out.data(), out.size()); break;
        case 1: decoder.DecodeLz(data + 1, size - 1, out.data(), kArchiveBlockSize); break;
        default: decoder.DecodeBlock(data + 1, size - 1, out.data());
        }
    } catch (const CException&) {
        // A damaged block is refused; anything else would be a finding.
    }
    return 0;
}
