/*
 * Turns a message into its scrambled bytes and back. Serialise lays out the fields in the clear
 * behind an empty seed word, then ScramblePacket fills that word and transforms the span behind
 * it. Parse undoes the scrambling first and only then checks marker, check byte and payload
 * length. Both directions derive word order, tables and rotation from the key through ChooseByKey,
 * so a change there changes both. Length words of frames go a separate way with the framing key
 * and share only SubstituteWord with the packets.
 */
#include "databases/online/ServerPacket.h"

#include "databases/online/ProtocolTables.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

namespace talvorn {

namespace {

uint32_t LoadWord(const uint8_t* bytes)
{
    // Put together byte by byte, so the result does not depend on the byte order of the machine or
    // on alignment.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void StoreWord(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void AppendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    uint8_t word[4];
    StoreWord(word, value);
    bytes.insert(bytes.end(), word, word + 4);
}

void AppendHalf(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Each byte of the word through the table that its place and `base` pick.
uint32_t SubstituteWord(uint32_t word, unsigned base, bool inverse)
{
    const CProtocolTables& tables = ProtocolTables();
    uint32_t result = 0;
    for (unsigned j = 0; j < 4; ++j) {
        // Byte j keeps its place; only its value changes. The table index wraps, so base 6 uses
        // tables 6, 7, 0 and 1. The inverse must be given the same base to find the matching
        // tables.
        const auto& table = inverse ? tables.m_inverse[(base + j) % 8] : tables.m_substitution[(base + j) % 8];
        result |= static_cast<uint32_t>(table[(word >> (8 * j)) & 0xFF]) << (8 * j);
    }
    return result;
}

// Depends on the key alone, so the receiver can compute it before it knows the sequence number. As
// it is applied by XOR, the same mask scrambles and unscrambles the seed word.
uint32_t SeedMask(uint32_t key)
{
    return std::rotl(SubstituteWord(key, 4, false), 13) ^ ProtocolTables().m_seedConstant;
}

// What the key selects: the order of the words of a block, the first
// substitution table and the rotation of each word.
struct KeyChoice {
    const std::array<uint8_t, 4>& order;
    unsigned tableBase;
    int rotation;
};

KeyChoice ChooseByKey(uint32_t key)
{
    // Key 1000 gives order 16 (1000 % 24), table base 7 (31 & 7) and rotation 4 (3 % 31 + 1). The
    // rotation stays within 1 to 31, so a word is never left unrotated.
    return {ProtocolTables().m_wordOrders[key % 24], (key >> 5) & 7, static_cast<int>((key >> 8) % 31) + 1};
}

} // namespace

uint32_t NextPacketSequence()
{
    static std::atomic<uint32_t> counter{0};
    return ++counter;
}

CServerPacket::CServerPacket(int16_t type, uint32_t requestValue)
    : m_sequence(NextPacketSequence()), m_type(type), m_requestValue(requestValue)
{ }

// For Parse, which fills the fields from the body. It leaves the program-wide counter alone, so
// receiving does not use up sequence numbers.
CServerPacket::CServerPacket(Received) : m_sequence(0), m_type(0), m_word4(0), m_requestValue(0) { }

uint8_t CServerPacket::ComputeCheckByte() const
{
    const CProtocolTables& tables = ProtocolTables();
    // Type and second word are sign-extended, so a value of -1 lowers the sum by 1. The third
    // word, the request value and the payload do not enter it. Only the low byte of the sum is
    // used below.
    const uint32_t sum = m_sequence + kPacketMarker + static_cast<uint32_t>(static_cast<int32_t>(m_type)) +
        static_cast<uint32_t>(static_cast<int32_t>(m_word2)) + m_sessionId + m_word4;
    const uint8_t mixed = std::rotl(static_cast<uint8_t>(sum), tables.m_checkRotation) ^ tables.m_checkXorIn;
    return tables.m_checkTable[mixed] ^ tables.m_checkXorOut;
}

std::vector<uint8_t> CServerPacket::Serialise(uint32_t key) const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kPacketHeaderSize + (m_payload.empty() ? 0 : 4 + m_payload.size()));
    // Holds the place of the seed word, so that the marker lands at offset 4, the check byte at 5
    // and the type at 6, where Parse reads them.
    AppendWord(bytes, 0);
    bytes.push_back(m_marker);
    bytes.push_back(ComputeCheckByte());
    AppendHalf(bytes, static_cast<uint16_t>(m_type));
    AppendHalf(bytes, static_cast<uint16_t>(m_word2));
    AppendHalf(bytes, static_cast<uint16_t>(m_word3));
    AppendWord(bytes, m_sessionId);
    AppendWord(bytes, m_word4);
    AppendWord(bytes, m_requestValue);
    if (!m_payload.empty()) {
        AppendWord(bytes, static_cast<uint32_t>(m_payload.size()));
        bytes.insert(bytes.end(), m_payload.begin(), m_payload.end());
    }
    ScramblePacket(bytes.data(), bytes.size(), m_sequence, key);
    return bytes;
}

std::optional<CServerPacket> CServerPacket::Parse(std::vector<uint8_t> body, uint32_t key)
{
    // Must come before the unscrambling, as the reads at fixed offsets below reach up to byte 23.
    if (body.size() < kPacketHeaderSize) return std::nullopt;
    CServerPacket packet{Received{}};
    uint8_t* bytes = body.data();
    packet.m_sequence = UnscramblePacket(bytes, body.size(), key);
    packet.m_marker = bytes[4];
    const uint8_t check = bytes[5];
    packet.m_type = static_cast<int16_t>(bytes[6] | bytes[7] << 8);
    packet.m_word2 = static_cast<int16_t>(bytes[8] | bytes[9] << 8);
    packet.m_word3 = static_cast<int16_t>(bytes[10] | bytes[11] << 8);
    packet.m_sessionId = LoadWord(bytes + 12);
    packet.m_word4 = LoadWord(bytes + 16);
    packet.m_requestValue = LoadWord(bytes + 20);
    if (packet.m_marker != kPacketMarker || check != packet.ComputeCheckByte()) return std::nullopt;
    const size_t rest = body.size() - kPacketHeaderSize;
    if (rest == 0) return packet;
    if (rest < 4) return std::nullopt;
    const uint32_t length = LoadWord(bytes + kPacketHeaderSize);
    // At least 4 bytes remain here, so the subtraction cannot wrap. A body of 40 bytes leaves 16,
    // hence a payload of at most 12; bytes behind a shorter payload are ignored.
    if (length > rest - 4) return std::nullopt;
    const auto* payload = bytes + kPacketHeaderSize + 4;
    packet.m_payload.assign(payload, payload + length);
    return packet;
}

// Reorders words in whole 16-byte blocks, then substitutes and rotates whole words, then
// substitutes the bytes left over. A full span of 55 bytes has 48 in blocks, 52 in words and the
// last 3 treated singly.
void ScramblePacket(uint8_t* bytes, size_t length, uint32_t sequence, uint32_t key)
{
    if (length < 4) return;
    StoreWord(bytes, sequence ^ SeedMask(key));
    uint8_t* span = bytes + 4;
    const size_t count = std::min(length - 4, kScrambledSpan);
    const KeyChoice choice = ChooseByKey(key);
    for (size_t block = 0; block + 16 <= count; block += 16) {
        uint32_t words[4];
        // All four words are read before one is written, since the reordering happens in place.
        for (int w = 0; w < 4; ++w)
            words[w] = LoadWord(span + block + 4 * choice.order[w]);
        for (int w = 0; w < 4; ++w)
            StoreWord(span + block + 4 * w, words[w]);
    }
    size_t at = 0;
    for (; at + 4 <= count; at += 4)
        StoreWord(span + at,
                  std::rotl(SubstituteWord(LoadWord(span + at), choice.tableBase + at / 4, false), choice.rotation));
    // The table follows the byte offset here, not the word number: base 7 at offset 52 takes table
    // 59 % 8 = 3.
    for (; at < count; ++at)
        span[at] = ProtocolTables().m_substitution[(choice.tableBase + at) % 8][span[at]];
}

// Undoes the steps of ScramblePacket in reverse order, rotating back before substituting. Below 4
// bytes it changes nothing and returns 0, which is also a possible sequence number, so callers
// check the length themselves.
uint32_t UnscramblePacket(uint8_t* bytes, size_t length, uint32_t key)
{
    if (length < 4) return 0;
    const uint32_t sequence = LoadWord(bytes) ^ SeedMask(key);
    uint8_t* span = bytes + 4;
    const size_t count = std::min(length - 4, kScrambledSpan);
    const KeyChoice choice = ChooseByKey(key);
    size_t at = 0;
    for (; at + 4 <= count; at += 4)
        StoreWord(span + at,
                  SubstituteWord(std::rotr(LoadWord(span + at), choice.rotation), choice.tableBase + at / 4, true));
    for (; at < count; ++at)
        span[at] = ProtocolTables().m_inverse[(choice.tableBase + at) % 8][span[at]];
    for (size_t block = 0; block + 16 <= count; block += 16) {
        uint32_t words[4];
        // Sends each word back to where it was taken from: with order {2, 0, 1, 3}, scrambled word
        // 0 returns to place 2.
        for (int w = 0; w < 4; ++w)
            words[choice.order[w]] = LoadWord(span + block + 4 * w);
        for (int w = 0; w < 4; ++w)
            StoreWord(span + block + 4 * w, words[w]);
    }
    return sequence;
}

uint32_t ScrambleLengthWord(uint32_t length, const FramingKey& key)
{
    return std::rotl(SubstituteWord(length ^ key[0], key[1] & 7, false), static_cast<int>(key[2] % 31) + 1);
}

// Each possible word decodes to some length, so the caller has to check the range of the result.
uint32_t UnscrambleLengthWord(uint32_t word, const FramingKey& key)
{
    return SubstituteWord(std::rotr(word, static_cast<int>(key[2] % 31) + 1), key[1] & 7, true) ^ key[0];
}

} // namespace talvorn
