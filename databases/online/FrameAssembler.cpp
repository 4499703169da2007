/*
 * Cuts an incoming byte stream into frame bodies. The caller alternates WriteArea and Commit: fill
 * at most the wanted bytes, then commit the number written. Commit switches between length word
 * and body and hands out each finished body.
 */
#include "databases/online/FrameAssembler.h"

#include <algorithm>

namespace talvorn {

namespace {
constexpr size_t kReadChunk = 64 * 1024;
}

CFrameAssembler::CFrameAssembler(const FramingKey& key) : m_key(key), m_buffer(1024) { }

uint8_t* CFrameAssembler::WriteArea(size_t& wanted)
{
    // The buffer grows with the bytes that arrive, not with what a length
    // word announces.
    wanted = m_state == State::Failed ? 0 : std::min<size_t>(m_expected - m_received, kReadChunk);
    // A body of 100000 bytes is asked for as at most 65536 and then, if those all came, 34464.
    // Resizing can move the buffer, so an earlier area pointer may no longer be valid.
    if (m_buffer.size() < m_received + wanted) m_buffer.resize(m_received + wanted);
    return m_buffer.data() + m_received;
}

CFrameAssembler::Result CFrameAssembler::Commit(size_t count, std::vector<uint8_t>& frame)
{
    if (m_state == State::Failed) return Result::Failed;
    m_received += std::min(count, m_expected - m_received);
    if (m_received < m_expected) return Result::NeedMore;
    m_received = 0;
    if (m_state == State::LengthWord) {
        const uint32_t word = static_cast<uint32_t>(m_buffer[0]) | static_cast<uint32_t>(m_buffer[1]) << 8 |
            static_cast<uint32_t>(m_buffer[2]) << 16 | static_cast<uint32_t>(m_buffer[3]) << 24;
        const uint32_t length = UnscrambleLengthWord(word, m_key);
        if (length == 0 || length > kMaxFrameBodyLength) {
            m_refusedLength = length;
            m_state = State::Failed;
            return Result::Failed;
        }
        m_expected = length;
        m_state = State::Body;
        return Result::NeedMore;
    }
    // Copied out, so the grown buffer serves the next frame as well.
    frame.assign(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_expected));
    m_expected = 4;
    m_state = State::LengthWord;
    return Result::FrameReady;
}

} // namespace talvorn
