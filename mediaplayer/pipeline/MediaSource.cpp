/*
 * Serves the bytes of a file or a memory span to FFmpeg and charges reads and seeks against the
 * limits of the current step. FFmpeg calls ReadThunk and SeekThunk, which pass on to Read and
 * Seek; these move the shared m_position and add to m_used and m_calls. A file is read through
 * ReadFile and its cache, memory by a plain copy. A caller opens first, then makes a context, and
 * calls RenewBudget when a new step begins.
 */
#include "mediaplayer/pipeline/MediaSource.h"

#include "platform/RegularFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn::media {
namespace {

// Reads of single bytes would cost a system call each; one pread of 64 KiB answers up to 65536 of
// them.
constexpr size_t kCacheSize = 64 << 10;

} // namespace

CMediaSource::~CMediaSource() { Close(); }

int CMediaSource::OpenFile(const std::wstring& path)
{
    Close();
    int error = 0;
    const int fd = OpenRegularFile(WideToUtf8(path), O_RDONLY, &error);
    // A folder, device or FIFO is no media file.
    if (fd < 0) return AVERROR(error == EISDIR || error == kErrorNotRegularFile ? EINVAL : error);
    struct stat status { };
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return AVERROR(EINVAL);
    }
    m_fd = fd;
    m_size = static_cast<uint64_t>(status.st_size);
    m_cache.resize(kCacheSize);
    RenewBudget();
    return 0;
}

void CMediaSource::OpenMemory(std::span<const uint8_t> bytes)
{
    Close();
    m_memory = bytes;
    m_size = bytes.size();
    RenewBudget();
}

void CMediaSource::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_memory = {};
    m_size = 0;
    m_position = 0;
    m_cache.clear();
    m_cache.shrink_to_fit();
    // With a length of zero every lookup in ReadFile misses, so an old m_cacheStart does not
    // matter.
    m_cacheLength = 0;
}

IoContextPtr CMediaSource::MakeContext(int bufferSize)
{
    auto* buffer = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(bufferSize)));
    if (!buffer) return nullptr;
    AVIOContext* context = avio_alloc_context(buffer, bufferSize, 0, this, ReadThunk, nullptr, SeekThunk);
    if (!context) {
        av_free(buffer);
        return nullptr;
    }
    // The position belongs to the source, not to the context, so two contexts cannot be read in
    // turns.
    m_position = 0;
    return IoContextPtr(context);
}

uint64_t CMediaSource::Budget() const
{
    constexpr uint64_t kMostBeforeOverflow = (UINT64_MAX - kBudgetSlack) / kBudgetPasses;
    // A file of 1 MiB gets 4 * 1 MiB + 1 MiB = 5 MiB; sizes whose budget would overflow get
    // UINT64_MAX.
    return m_size > kMostBeforeOverflow ? UINT64_MAX : kBudgetPasses * m_size + kBudgetSlack;
}

void CMediaSource::RenewBudget()
{
    m_used = 0;
    m_calls = 0;
    m_spent = false;
}

int CMediaSource::ReadThunk(void* opaque, uint8_t* buffer, int size)
{
    return static_cast<CMediaSource*>(opaque)->Read(buffer, size);
}

int64_t CMediaSource::SeekThunk(void* opaque, int64_t offset, int whence)
{
    return static_cast<CMediaSource*>(opaque)->Seek(offset, whence);
}

int CMediaSource::Read(uint8_t* buffer, int size)
{
    const uint64_t budget = Budget();
    if (m_used >= budget || m_calls >= kCallsWithoutPacket) {
        // Stays set until RenewBudget, so CMediaInput::ReadPacket can report the spent budget even
        // when the demuxer turns this error into another.
        m_spent = true;
        return AVERROR_INVALIDDATA;
    }
    ++m_calls;
    if (m_position >= m_size || size <= 0) return AVERROR_EOF;
    // Never zero: the tests above leave at least one byte in each of the three limits.
    const size_t count =
        static_cast<size_t>(std::min({static_cast<uint64_t>(size), m_size - m_position, budget - m_used}));
    int delivered;
    if (m_fd >= 0) {
        delivered = ReadFile(buffer, count);
        if (delivered <= 0) return delivered < 0 ? delivered : AVERROR_EOF;
    } else {
        std::memcpy(buffer, m_memory.data() + m_position, count);
        delivered = static_cast<int>(count);
    }
    m_position += static_cast<uint64_t>(delivered);
    m_used += static_cast<uint64_t>(delivered);
    return delivered;
}

int CMediaSource::ReadFile(uint8_t* buffer, size_t count)
{
    // Large reads go straight to the file; small ones through the cache.
    if (count >= m_cache.size()) {
        const ssize_t got = ::pread(m_fd, buffer, count, static_cast<off_t>(m_position));
        return got < 0 ? AVERROR(errno) : static_cast<int>(got);
    }
    if (m_position < m_cacheStart || m_position >= m_cacheStart + m_cacheLength) {
        const ssize_t got = ::pread(m_fd, m_cache.data(), m_cache.size(), static_cast<off_t>(m_position));
        if (got < 0) return AVERROR(errno);
        m_cacheStart = m_position;
        m_cacheLength = static_cast<size_t>(got);
        if (got == 0) return 0;
    }
    const size_t at = static_cast<size_t>(m_position - m_cacheStart);
    // A read may stop at the cache's end: 10 bytes wanted at offset 65534 of a full cache give 2,
    // and the rest takes another call.
    const size_t taken = std::min(count, m_cacheLength - at);
    std::memcpy(buffer, m_cache.data() + at, taken);
    return static_cast<int>(taken);
}

int64_t CMediaSource::Seek(int64_t offset, int whence)
{
    const auto size = static_cast<int64_t>(m_size);
    int64_t target;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR:
        if (__builtin_add_overflow(static_cast<int64_t>(m_position), offset, &target)) return AVERROR(EINVAL);
        break;
    case SEEK_END:
        if (__builtin_add_overflow(size, offset, &target)) return AVERROR(EINVAL);
        break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) return AVERROR(EINVAL);
    // May push m_used past the budget, which is why Read compares the two before it subtracts.
    m_used += kSeekCost;
    ++m_calls;
    m_position = static_cast<uint64_t>(target);
    return target;
}

} // namespace talvorn::media
