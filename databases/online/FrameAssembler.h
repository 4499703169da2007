#pragma once
// The receive state machine of the protocol's frames: a scrambled 4-byte
// length word, then a body of that length. Bytes arrive in pieces of any
// size; the assembler asks for exactly what the current part still lacks, so
// it never reads past a frame. A length word of 0 or above the frame limit
// puts it in the failed state, in which it takes nothing more.

#include "databases/online/ServerPacket.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvorn {

class CFrameAssembler {
public:
    enum class State { LengthWord, Body, Failed };
    enum class Result { NeedMore, FrameReady, Failed };

    explicit CFrameAssembler(const FramingKey& key);

    // Where the next bytes go and how many may be written there: at most what
    // the current part lacks (0 when failed).
    uint8_t* WriteArea(size_t& wanted);
    // Takes `count` bytes just written to the write area (at most what it
    // asked for). On FrameReady the body was moved into `frame`.
    Result Commit(size_t count, std::vector<uint8_t>& frame);
    // Copies from a buffer through the write area (tests and fuzzing);
    // delivers each completed body to onFrame. Stops at a failure.
    template <class OnFrame>
    Result Feed(const uint8_t* bytes, size_t count, OnFrame onFrame);

    State GetState() const { return m_state; }
    // The length word that put it in the failed state (0 or above the limit).
    uint32_t GetRefusedLength() const { return m_refusedLength; }

private:
    FramingKey m_key;
    State m_state = State::LengthWord;
    std::vector<uint8_t> m_buffer;
    size_t m_received = 0;
    size_t m_expected = 4;
    uint32_t m_refusedLength = 0;
};

template <class OnFrame>
CFrameAssembler::Result CFrameAssembler::Feed(const uint8_t* bytes, size_t count, OnFrame onFrame)
{
    Result result = m_state == State::Failed ? Result::Failed : Result::NeedMore;
    while (count > 0 && m_state != State::Failed) {
        size_t wanted = 0;
        uint8_t* area = WriteArea(wanted);
        const size_t take = wanted < count ? wanted : count;
        std::copy(bytes, bytes + take, area);
        bytes += take;
        count -= take;
        std::vector<uint8_t> frame;
        result = Commit(take, frame);
        if (result == Result::FrameReady) onFrame(std::move(frame));
    }
    return result;
}

} // namespace talvorn
