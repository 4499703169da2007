#include "databases/native/MirroredFile.h"

#include "core/util/BinaryStream.h"

#include <algorithm>
#include <vector>

namespace talvorn {

namespace {

std::vector<unsigned char> ReadAll(CFile& file)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    bytes.resize(ReadExact(file, bytes.data(), bytes.size()));
    return bytes;
}

} // namespace

CMirroredFile::CMirroredFile(CFile& file)
    : CMemFile(ReadAll(file)), m_file(file), m_filePosition(file.GetPosition()) { }

void CMirroredFile::WriteThrough(uint64_t position, const void* buffer, size_t count)
{
    if (m_filePosition != position) m_file.Seek(static_cast<int64_t>(position), SeekFrom::Begin);
    m_filePosition = position;
    m_file.Write(buffer, count);
    m_filePosition += count;
}

void CMirroredFile::Write(const void* buffer, size_t count)
{
    if (count == 0) return;
    const uint64_t position = GetPosition();
    CMemFile::Write(buffer, count);
    if (!m_writeBack) {
        WriteThrough(position, buffer, count);
        return;
    }
    const uint64_t end = position + count;
    if (!m_dirty.empty() && position <= m_dirty.back().second && end >= m_dirty.back().first) {
        m_dirty.back().first = std::min(m_dirty.back().first, position);
        m_dirty.back().second = std::max(m_dirty.back().second, end);
    } else {
        m_dirty.emplace_back(position, end);
    }
}

void CMirroredFile::SetLength(uint64_t length)
{
    WritePending();
    CMemFile::SetLength(length);
    m_file.SetLength(length);
}

void CMirroredFile::Flush()
{
    WritePending();
    m_file.Flush();
}

void CMirroredFile::WritePending()
{
    if (!m_dirty.empty()) {
        std::sort(m_dirty.begin(), m_dirty.end());
        std::vector<std::pair<uint64_t, uint64_t>> merged;
        for (const auto& range : m_dirty) {
            if (!merged.empty() && range.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, range.second);
            else
                merged.push_back(range);
        }
        m_dirty.clear();
        const uint64_t length = GetLength();
        for (const auto& [begin, end] : merged) {
            const uint64_t stop = std::min(end, length);
            if (begin < stop) WriteThrough(begin, Bytes().data() + begin, static_cast<size_t>(stop - begin));
        }
    }
}

void CMirroredFile::SetWriteBack(bool on)
{
    if (!on) WritePending();
    m_writeBack = on;
}

} // namespace talvorn
