/*
 * Read builds its result in layers: zeros, then the base's bytes below m_baseShown, then the runs
 * of m_runs on top. Write merges new bytes into those runs, and SetLength trims both the runs and
 * m_baseShown. Read, Write and Seek share m_position. Read also moves the base's own position, so
 * nobody else using the base can count on it staying put.
 */
#include "databases/native/OverlayFile.h"

#include "core/util/BinaryStream.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace talvorn {

// m_length copies m_baseShown, which works because the header declares m_baseShown first.
COverlayFile::COverlayFile(CFile& base) : m_base(base), m_baseShown(base.GetLength()), m_length(m_baseShown)
{
    SetFilePath(base.GetFilePath());
}

size_t COverlayFile::Read(void* buffer, size_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    const uint64_t start = m_position;
    // The inner min keeps the subtraction from wrapping past the end: length 10 and position 15
    // give 10 - 10 = 0 bytes.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, m_length - std::min(m_length, start)));
    // Zeros remain where neither base nor run has bytes, as in 10 to 19 after a write at 20 over a
    // 10-byte base.
    std::memset(out, 0, wanted);
    if (start < m_baseShown) {
        const size_t fromBase = static_cast<size_t>(std::min<uint64_t>(wanted, m_baseShown - start));
        m_base.Seek(static_cast<int64_t>(start), SeekFrom::Begin);
        ReadExact(m_base, out, fromBase);
    }
    // Written runs that reach into [start, start + wanted) cover the base.
    auto run = m_runs.upper_bound(start);
    // The run before may start earlier and still reach past start; if it doesn't, from < to drops
    // it.
    if (run != m_runs.begin()) --run;
    for (; run != m_runs.end() && run->first < start + wanted; ++run) {
        const uint64_t from = std::max(run->first, start);
        const uint64_t to = std::min<uint64_t>(run->first + run->second.size(), start + wanted);
        if (from < to)
            std::memcpy(out + (from - start), run->second.data() + (from - run->first), static_cast<size_t>(to - from));
    }
    m_position += wanted;
    return wanted;
}

void COverlayFile::Write(const void* buffer, size_t count)
{
    if (count == 0) return;
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint64_t begin = m_position;
    uint64_t end = m_position + count;
    // The runs it touches or adjoins merge into one.
    auto first = m_runs.upper_bound(begin);
    if (first != m_runs.begin() && std::prev(first)->first + std::prev(first)->second.size() >= begin) --first;
    auto last = first;
    while (last != m_runs.end() && last->first <= end)
        ++last;
    for (auto run = first; run != last; ++run) {
        begin = std::min(begin, run->first);
        end = std::max<uint64_t>(end, run->first + run->second.size());
    }
    std::vector<uint8_t> merged(static_cast<size_t>(end - begin));
    for (auto run = first; run != last; ++run)
        std::memcpy(merged.data() + (run->first - begin), run->second.data(), run->second.size());
    // Copied after the old runs, so that the new bytes win where they overlap.
    std::memcpy(merged.data() + (m_position - begin), in, count);
    m_runs.erase(first, last);
    m_runs.emplace(begin, std::move(merged));
    m_position += count;
    m_length = std::max(m_length, m_position);
}

uint64_t COverlayFile::Seek(int64_t offset, SeekFrom from)
{
    const int64_t origin = from == SeekFrom::Begin ? 0
        : from == SeekFrom::Current                ? static_cast<int64_t>(m_position)
                                                   : static_cast<int64_t>(m_length);
    if (origin + offset < 0) throw CFileException(CFileException::badSeek, EINVAL, GetFilePath());
    m_position = static_cast<uint64_t>(origin + offset);
    return m_position;
}

void COverlayFile::SetLength(uint64_t length)
{
    // This never grows again: cut from 100 to 40 and then extended to 80, the file reads zeros
    // from 40 on, not the base's old bytes.
    m_baseShown = std::min(m_baseShown, length);
    // Written bytes past the new end go.
    for (auto run = m_runs.lower_bound(length); run != m_runs.end();)
        run = m_runs.erase(run);
    if (!m_runs.empty()) {
        auto& [offset, bytes] = *m_runs.rbegin();
        if (offset + bytes.size() > length) bytes.resize(static_cast<size_t>(length - offset));
    }
    m_length = length;
}

} // namespace talvorn
