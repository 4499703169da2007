/*
 * Serves one container entry as a sequential byte stream, holding one decoded block at a time.
 * Read copies out of that block and calls ReadNextBlock once it is used up, which takes the next
 * stored block from wherever the container's file stands. That file position is shared state: Seek
 * puts it at the entry's data, and nothing else may move it between reads, so two streams over one
 * container can't be read in turns.
 */
#include "databases/archive/ArchiveEntryStream.h"

#include "core/util/BinaryStream.h"
#include "databases/archive/ArchiveDamage.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstring>

namespace talvorn {

uint64_t ArchiveBlockCount(uint64_t size) { return (size + kArchiveBlockSize - 1) / kArchiveBlockSize; }

CArchiveEntryStream::CArchiveEntryStream(CArchiveFile& container, const CArchiveEntry& entry)
    : m_container(container), m_entry(entry), m_block(kArchiveBlockSize)
{
    SetFilePath(Utf8ToWide(entry.name));
    Seek(0, SeekFrom::Begin);
}

uint64_t CArchiveEntryStream::Seek(int64_t offset, SeekFrom from)
{
    if (offset != 0 || from != SeekFrom::Begin) throw CFileException(CFileException::badSeek, 0, GetFilePath());
    m_blocksLeft = ArchiveBlockCount(m_entry.size);
    // Equal length and read position make the block look used up, so the next Read loads a block
    // first.
    m_blockLength = 0;
    m_readPosition = 0;
    m_position = 0;
    m_container.GetFile().Seek(m_entry.offset, SeekFrom::Begin);
    return 0;
}

void CArchiveEntryStream::ReadNextBlock()
{
    CFile& file = m_container.GetFile();
    uint8_t head[4];
    if (ReadExact(file, head, sizeof head) != sizeof head) ThrowArchiveDamaged(L"block beyond the end of the file");
    const size_t stored = static_cast<size_t>(head[0] | (head[1] << 8));
    // Never empty, so that its data is a valid address even for a block
    // without data.
    if (m_input.size() < std::max<size_t>(stored, 1)) m_input.resize(std::max<size_t>(stored, 1));
    if (ReadExact(file, m_input.data(), stored) != stored) ThrowArchiveDamaged(L"block beyond the end of the file");
    // The bytes handed out plus those decoded but unread are the decoded total so far. An entry of
    // 100,000 bytes expects 61,440 here first and 38,560 the second time.
    const uint64_t done = m_position + (m_blockLength - m_readPosition);
    const size_t expected = static_cast<size_t>(std::min<uint64_t>(kArchiveBlockSize, m_entry.size - done));
    size_t length = 0;
    if (m_entry.compressed) {
        length = m_decoder.DecodeBlock(m_input.data(), stored, m_block.data());
    } else {
        length = stored;
        // The length is compared before the copy because a stored length can reach 65,535 while
        // m_block holds 61,440 bytes.
        if (length == expected) std::memcpy(m_block.data(), m_input.data(), length);
    }
    if (length != expected) ThrowArchiveDamaged(L"block of unexpected decoded length");
    m_blockLength = length;
    m_readPosition = 0;
    --m_blocksLeft;
}

size_t CArchiveEntryStream::Read(void* buffer, size_t count)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t delivered = 0;
    while (delivered < count) {
        if (m_readPosition == m_blockLength) {
            if (m_blocksLeft == 0) break;
            ReadNextBlock();
        }
        const size_t take = std::min(count - delivered, m_blockLength - m_readPosition);
        std::memcpy(out + delivered, m_block.data() + m_readPosition, take);
        m_readPosition += take;
        delivered += take;
        m_position += take;
    }
    return delivered;
}

void CArchiveEntryStream::Write(const void*, size_t)
{
    throw CFileException(CFileException::accessDenied, 0, GetFilePath());
}

void CArchiveEntryStream::SetLength(uint64_t) { throw CFileException(CFileException::accessDenied, 0, GetFilePath()); }

} // namespace talvorn
