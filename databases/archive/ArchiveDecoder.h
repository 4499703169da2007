#pragma once
// The two stages that compressed container blocks pass: a Huffman stage whose
// code table travels in front of the data, and an LZ stage of literals, runs
// and back-references. Both write into fixed buffers and raise the damage
// error (CKRZException) for data that would overrun them, refer before the
// start of the block or read past the end of the input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvorn {

// Decoded size of every block but an entry's last.
constexpr size_t kArchiveBlockSize = 61440;
// Room between the Huffman stage and the LZ stage.
constexpr size_t kArchiveHuffmanBufferSize = 65530;

class CArchiveDecoder {
public:
    CArchiveDecoder();

    // Payload: bit stream, most significant bit first, zeros after its end:
    // 16 bits output length, then per symbol 0-255 a 4-bit code length and
    // the code. Returns the output length (at most capacity).
    size_t DecodeHuffman(const uint8_t* input, size_t length, uint8_t* output, size_t capacity);
    // Items under 16-bit little-endian control words (bit 15 first): 0 a
    // literal, 1 a run or a copy. Returns the output length (at most capacity).
    size_t DecodeLz(const uint8_t* input, size_t length, uint8_t* output, size_t capacity);
    // One compressed block: the method byte (bit 1 Huffman, bit 0 LZ, in that
    // order) and its payload, decoded into output (kArchiveBlockSize bytes).
    size_t DecodeBlock(const uint8_t* data, size_t length, uint8_t* output);

private:
    struct Node {
        int16_t child[2] = {-1, -1};
        uint8_t value = 0;
    };
    int16_t AddNode(uint8_t value);

    std::vector<Node> m_nodes;
    std::vector<uint8_t> m_intermediate;
};

} // namespace talvorn
