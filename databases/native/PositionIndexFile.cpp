#include "databases/native/PositionIndexFile.h"

#include "core/util/BinaryStream.h"
#include "databases/native/PositionKey.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace talvorn {

namespace {

// Keys are at most 31 bytes; a larger key size is padding, but a size beyond
// this is a damaged header and makes an empty index.
constexpr uint32_t kMaxKeySize = 4096;

} // namespace

void CPositionIndexFile::Open(const std::wstring& path)
{
    Close();
    m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite);
    m_path = path;
    m_firstOffset = ReadBigEndianU32(m_file);
    m_unused = ReadBigEndianU32(m_file);
    const uint32_t storedCount = ReadBigEndianU32(m_file);
    m_keySize = ReadBigEndianU32(m_file);
    m_stamp = ReadPositionStamp(m_file);
    if (m_keySize == 0 || m_keySize > kMaxKeySize) return;
    // Count only the records the file holds, so no lookup reads past its end.
    const uint64_t length = m_file.GetLength();
    const uint64_t recordSize = uint64_t{m_keySize} + 4;
    const uint64_t room = length > m_firstOffset ? (length - m_firstOffset) / recordSize : 0;
    m_recordCount = static_cast<uint32_t>(std::min<uint64_t>(storedCount, room));
}

void CPositionIndexFile::Close()
{
    m_file.Close();
    m_path.clear();
    m_firstOffset = m_unused = m_recordCount = m_keySize = 0;
    m_stamp.reset();
}

int32_t CPositionIndexFile::Find(const CPosition& position)
{
    if (m_recordCount == 0) return -1;
    std::vector<uint8_t> wanted(m_keySize, 0);
    // A key longer than the index's key size cannot be in the index.
    if (EncodePositionKey(position, wanted.data(), wanted.size()) == 0) return -1;

    std::vector<uint8_t> record(m_keySize);
    int64_t low = 0;
    int64_t high = m_recordCount;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        if (middle >= m_recordCount) break;
        std::fill(record.begin(), record.end(), 0);
        m_file.Seek(static_cast<int64_t>(m_firstOffset + (uint64_t{m_keySize} + 4) * static_cast<uint64_t>(middle)),
                    SeekFrom::Begin);
        ReadExact(m_file, record.data(), record.size());
        const uint32_t value = ReadBigEndianU32(m_file);
        int order = static_cast<int>(wanted[0]) - static_cast<int>(record[0]);
        if (order == 0) order = std::memcmp(wanted.data(), record.data(), m_keySize);
        if (order == 0) return static_cast<int32_t>(value);
        if (order > 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

} // namespace talvorn
