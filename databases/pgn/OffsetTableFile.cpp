/*
 * Keeps the byte offsets of a PGN file's games in a table of 32-bit words, reached through m_pFile
 * whether it lies on disk or in memory. ReadOffsets and WriteOffsets take off and add the index
 * that each stored word carries, so the removing and resizing code above them works with plain
 * offsets. SetEntryCount keeps word 0, m_count and the file length in step. Reads are bounded by
 * m_count, so Load, InitNew or UseMemory has to come first.
 */
#include "databases/pgn/OffsetTableFile.h"

#include "databases/native/BigEndianBytes.h"
#include "platform/Exception.h"

#include <algorithm>
#include <climits>

namespace talvorn {

namespace {

void ReadExactly(CFile& file, uint64_t position, void* buffer, size_t count)
{
    file.Seek(static_cast<int64_t>(position), SeekFrom::Begin);
    if (file.Read(buffer, count) != count) throw CFileException(CFileException::endOfFile, 0, file.GetFilePath());
}

} // namespace

void COffsetTableFile::Load()
{
    CFile& file = *m_pFile;
    const uint64_t length = file.GetLength();
    m_count = 0;
    if (length == 0) {
        if (!m_readOnly) SetEntryCount(0);
        return;
    }
    if (length < 4) return;
    uint8_t word[4];
    ReadExactly(file, 0, word, 4);
    const uint32_t entries = GetBigEndian(word, 4);
    // Zero is tested first, since entries - 1 would wrap to a huge value.
    if (entries >= 1 && entries - 1 <= static_cast<uint32_t>(INT_MAX - 2)) m_count = static_cast<int>(entries - 1);
}

void COffsetTableFile::UseMemory()
{
    m_memory.SetLength(0);
    m_pFile = &m_memory;
    m_readOnly = false;
    m_count = 0;
    SetEntryCount(0);
}

void COffsetTableFile::SetEntryCount(int n)
{
    uint8_t word[4];
    PutBigEndian(word, static_cast<uint32_t>(n) + 1, 4);
    m_pFile->Seek(0, SeekFrom::Begin);
    m_pFile->Write(word, 4);
    m_count = n;
    m_pFile->SetLength(ExpectedLength());
}

uint32_t COffsetTableFile::GetOffset(int k)
{
    uint32_t offset = 0;
    if (ReadOffsets(k, 1, &offset) != 1) throw CFileException(CFileException::endOfFile, 0, m_path);
    return offset;
}

uint32_t COffsetTableFile::GetGameExtent(int k, uint32_t* length)
{
    uint32_t pair[2] = {};
    // For k = N there is no following entry, so only one offset comes back and this throws.
    if (ReadOffsets(k, 2, pair) != 2) throw CFileException(CFileException::endOfFile, 0, m_path);
    *length = pair[1] - pair[0];
    return pair[0];
}

int COffsetTableFile::ReadOffsets(int first, int max, uint32_t* out)
{
    if (first < 0 || first > m_count || max <= 0) return 0;
    // Entries 0 .. N exist, hence the + 1: with N = 2, first = 1 and a large max, 2 offsets are
    // read.
    const int count = static_cast<int>(std::min<int64_t>(max, static_cast<int64_t>(m_count) - first + 1));
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
    ReadExactly(*m_pFile, 4 + static_cast<uint64_t>(first) * 4, bytes.data(), bytes.size());
    for (int i = 0; i < count; ++i)
        out[i] = GetBigEndian(&bytes[static_cast<size_t>(i) * 4], 4) - static_cast<uint32_t>(first + i + 1);
    return count;
}

void COffsetTableFile::WriteOffsets(int first, int count, const uint32_t* offsets)
{
    if (count <= 0) return;
    const int last = first + count - 1;
    // Entry N is the end of the last game, so the last index written is itself the new N.
    if (last > m_count) SetEntryCount(last);
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
    // Two games of 100 and 50 bytes have the offsets 0, 100, 150, stored as 1, 102, 153.
    for (int i = 0; i < count; ++i)
        PutBigEndian(&bytes[static_cast<size_t>(i) * 4], offsets[i] + static_cast<uint32_t>(first + i + 1), 4);
    m_pFile->Seek(4 + static_cast<int64_t>(first) * 4, SeekFrom::Begin);
    m_pFile->Write(bytes.data(), bytes.size());
}

void COffsetTableFile::ShiftEntries(int first, int64_t delta)
{
    uint32_t batch[kBatch];
    for (int at = first; at <= m_count;) {
        const int got = ReadOffsets(at, kBatch, batch);
        for (int i = 0; i < got; ++i)
            batch[i] = static_cast<uint32_t>(batch[i] + delta);
        WriteOffsets(at, got, batch);
        at += got;
    }
}

void COffsetTableFile::RemoveEntry(int k)
{
    if (k < 0 || k >= m_count) throw CInvalidArgException();
    uint32_t length = 0;
    GetGameExtent(k, &length);
    uint32_t batch[kBatch];
    // Each batch is written one place below where it was read, so going upwards never overwrites
    // an entry still to be read. Removing the first of games with offsets 0, 100, 150 leaves 0,
    // 50.
    for (int at = k + 1; at <= m_count;) {
        const int got = ReadOffsets(at, kBatch, batch);
        for (int i = 0; i < got; ++i)
            batch[i] -= length;
        WriteOffsets(at - 1, got, batch);
        at += got;
    }
    // The count drops last, because the loop and ReadOffsets need the old N to reach the final
    // entry.
    SetEntryCount(m_count - 1);
}

void COffsetTableFile::ResizeEntry(int k, uint32_t newLength)
{
    if (k < 0 || k >= m_count) throw CInvalidArgException();
    uint32_t oldLength = 0;
    GetGameExtent(k, &oldLength);
    // Entry k stays, as the game's start does not move.
    if (newLength != oldLength) ShiftEntries(k + 1, static_cast<int64_t>(newLength) - static_cast<int64_t>(oldLength));
}

} // namespace talvorn
