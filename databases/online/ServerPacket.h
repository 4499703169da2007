#pragma once
// One message of the online server protocol, its serialised form, the check
// byte, the scrambling of a packet with a session key and the scrambling of a
// frame's length word with the framing key.
//
// Serialised packet (little-endian): seed word (4), marker 24 (1), check
// byte (1), type (2), second word (2), third word (2), session id (4), fourth
// word (4), request value (4), then, only with a payload, its length (4) and
// the payload. The seed word carries the packet's sequence number, which the
// check byte covers and which is not sent otherwise. Scrambling transforms
// the first 55 bytes behind the seed word.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace talvorn {

enum ServerMessageId : int16_t {
    kMessagePing = 10,
    kMessagePingReply = 11,
    kMessageSessionStart = 14,
    kMessageLogin = 15,
    kMessageLogout = 16,
    kMessageGameSearch = 9900,
    kMessageGameDownload = 9901,
    kMessagePositionQuery = 9903,
    kMessageSearchResult = 9930,
    kMessageGameData = 9931,
    kMessagePositionResult = 9933,
};

inline constexpr uint8_t kPacketMarker = 24;
inline constexpr size_t kPacketHeaderSize = 24;
// Frames whose length word is 0 or above this are refused.
inline constexpr uint32_t kMaxFrameBodyLength = 4u << 20;
// Bytes behind the seed word that scrambling transforms.
inline constexpr size_t kScrambledSpan = 55;

class CServerPacket {
public:
    // Takes the next program-wide sequence number.
    explicit CServerPacket(int16_t type = 0, uint32_t requestValue = 0);
    virtual ~CServerPacket() = default;

    uint32_t m_sequence;
    uint8_t m_marker = kPacketMarker;
    int16_t m_type;
    int16_t m_word2 = 0;
    int16_t m_word3 = 0;
    uint32_t m_sessionId = 0;
    uint32_t m_word4 = 1;
    uint32_t m_requestValue;
    std::vector<uint8_t> m_payload;

    // The check byte of the header fields and sequence number.
    uint8_t ComputeCheckByte() const;
    // The scrambled serialised form with key.
    std::vector<uint8_t> Serialise(uint32_t key) const;
    // Unscrambles and parses a received body. Nothing when the body is not a
    // sound packet: shorter than a header, wrong marker or check byte, or a
    // payload length beyond the data.
    static std::optional<CServerPacket> Parse(std::vector<uint8_t> body, uint32_t key);

private:
    struct Received { };
    explicit CServerPacket(Received);
};

// Scrambling of a serialised packet in place (the seed word is written from
// the sequence number) and its inverse (returns the sequence number).
void ScramblePacket(uint8_t* bytes, size_t length, uint32_t sequence, uint32_t key);
uint32_t UnscramblePacket(uint8_t* bytes, size_t length, uint32_t key);

using FramingKey = std::array<uint32_t, 3>;
uint32_t ScrambleLengthWord(uint32_t length, const FramingKey& key);
uint32_t UnscrambleLengthWord(uint32_t word, const FramingKey& key);

// The program-wide sequence counter (raised atomically by every new packet).
uint32_t NextPacketSequence();

} // namespace talvorn
