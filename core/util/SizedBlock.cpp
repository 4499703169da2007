#include "core/util/SizedBlock.h"

#include "core/util/BinaryStream.h"
#include "platform/Exception.h"

#include <exception>
#include <limits>

namespace talvorn {

namespace {

// A scope left by an exception closes its block quietly: a second exception
// thrown while unwinding would end the program. On the normal path an error
// while closing is passed on.
template <class Block>
void CloseAtScopeEnd(Block& block, int uncaughtAtStart)
{
    if (std::uncaught_exceptions() > uncaughtAtStart) {
        try {
            block.Close();
        } catch (...) { }
    } else {
        block.Close();
    }
}

} // namespace

CSizedBlockReader::CSizedBlockReader(CFile& stream)
    : m_start(stream.GetPosition()), m_blockLength(0), m_fixedSize(false), m_stream(stream),
      m_uncaughtAtStart(std::uncaught_exceptions())
{
    m_blockLength = ReadRaw32(stream);
}

CSizedBlockReader::CSizedBlockReader(CFile& stream, uint64_t size)
    : m_start(stream.GetPosition()), m_blockLength(size), m_fixedSize(true), m_stream(stream),
      m_uncaughtAtStart(std::uncaught_exceptions())
{ }

CSizedBlockReader::~CSizedBlockReader() noexcept(false) { CloseAtScopeEnd(*this, m_uncaughtAtStart); }

uint64_t CSizedBlockReader::GetBlockEnd() const { return m_start + (m_fixedSize ? 0 : 4) + m_blockLength; }

uint64_t CSizedBlockReader::GetBytesLeftInBlock() const
{
    const uint64_t position = m_stream.GetPosition();
    const uint64_t end = GetBlockEnd();
    return position < end ? end - position : 0;
}

void CSizedBlockReader::Close()
{
    if (m_closed) return;
    m_closed = true;
    const uint64_t end = GetBlockEnd();
    if (!m_fixedSize || m_stream.GetPosition() < end) m_stream.Seek(static_cast<int64_t>(end), SeekFrom::Begin);
}

CSizedBlockWriter::CSizedBlockWriter(CFile& stream)
    : m_start(stream.GetPosition()), m_fixedSize(0), m_isFixedSize(false), m_stream(stream),
      m_uncaughtAtStart(std::uncaught_exceptions())
{
    WriteZeroU32(stream);
}

CSizedBlockWriter::CSizedBlockWriter(CFile& stream, uint64_t size)
    : m_start(stream.GetPosition()), m_fixedSize(size), m_isFixedSize(true), m_stream(stream),
      m_uncaughtAtStart(std::uncaught_exceptions())
{ }

CSizedBlockWriter::~CSizedBlockWriter() noexcept(false) { CloseAtScopeEnd(*this, m_uncaughtAtStart); }

void CSizedBlockWriter::Close()
{
    if (m_closed) return;
    m_closed = true;
    const uint64_t end = m_stream.GetPosition();
    if (m_isFixedSize) {
        const uint64_t target = m_start + m_fixedSize;
        if (end < target) WriteZeroBytes(m_stream, target - end);
        return;
    }
    // A block the length field cannot describe (longer than 4 GiB, or the
    // writer moved before the placeholder) would be stored with a wrapped
    // length; refuse it instead.
    if (end < m_start + 4 || end - m_start - 4 > std::numeric_limits<uint32_t>::max())
        throw CInvalidArgException(L"sized block does not fit its length field");
    const uint64_t length = end - m_start - 4;
    m_stream.Seek(static_cast<int64_t>(m_start), SeekFrom::Begin);
    WriteRaw32(m_stream, static_cast<uint32_t>(length));
    m_stream.Seek(static_cast<int64_t>(end), SeekFrom::Begin);
}

} // namespace talvorn
