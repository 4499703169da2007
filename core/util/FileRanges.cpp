/*
 * Copies, replaces and cuts byte runs inside one open file through a buffer of at most one chunk.
 * The functions that change the file check their arguments against its current length first, then
 * seek, read and write piece by piece. Replacement builds on the two moves, while deletion runs
 * one downward move per range and sets the length at the end. The direction of a copy decides its
 * order: each piece is read before a later write can reach its bytes.
 */
#include "core/util/FileRanges.h"

#include "platform/Exception.h"

#include <algorithm>
#include <limits>

namespace talvorn {

namespace {

constexpr size_t kDeleteChunk = 1024;

[[noreturn]] void Refuse(const wchar_t* what) { throw CInvalidArgException(what); }

// A zero chunk would give the copy loops an empty buffer, so a move could end without copying
// anything. It is refused instead.
void CheckChunk(size_t chunkSize)
{
    if (chunkSize == 0) Refuse(L"byte move with an empty buffer");
}

bool FitsAfter(uint64_t start, uint64_t count)
{
    // The first test keeps start + count from wrapping around, so the second can add them. The end
    // must also fit int64_t, because Seek takes a signed position.
    return count <= std::numeric_limits<uint64_t>::max() - start &&
        start + count <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

void ReadAt(CFile& file, uint64_t position, std::vector<unsigned char>& buffer, size_t count, size_t& got)
{
    file.Seek(static_cast<int64_t>(position), SeekFrom::Begin);
    got = file.Read(buffer.data(), count);
}

void WriteAt(CFile& file, uint64_t position, const unsigned char* bytes, size_t count)
{
    file.Seek(static_cast<int64_t>(position), SeekFrom::Begin);
    file.Write(bytes, count);
}

// The count cut to the bytes behind source; refuses a source beyond the end.
uint64_t AvailableCount(CFile& file, uint64_t source, uint64_t destination, uint64_t count)
{
    const uint64_t length = file.GetLength();
    if (source > length) Refuse(L"byte move from beyond the end of the file");
    // With a length of 100, a source of 90 and a count of 50, 10 bytes remain. The subtraction
    // can't wrap because the source was checked above. The destination is tested with the cut
    // count, so a caller may pass a huge count to mean everything up to the end.
    count = std::min(count, length - source);
    if (!FitsAfter(destination, count)) Refuse(L"byte move beyond the largest file position");
    return count;
}

} // namespace

void MoveFileBytesUp(CFile& file, uint64_t source, uint64_t destination, uint64_t count, size_t chunkSize)
{
    CheckChunk(chunkSize);
    if (destination < source) Refuse(L"upward byte move to a lower position");
    uint64_t remaining = AvailableCount(file, source, destination, count);
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min<uint64_t>(chunkSize, remaining)));
    while (remaining > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(chunkSize, remaining));
        // Subtracting first makes remaining the start of the piece. A count of 2500 with chunks of
        // 1024 copies from relative positions 1476, 452 and 0, the last piece being 452 bytes.
        remaining -= piece;
        size_t got = 0;
        ReadAt(file, source + remaining, buffer, piece, got);
        if (got == 0) break;
        WriteAt(file, destination + remaining, buffer.data(), got);
    }
    file.Flush();
}

namespace {

// The downward move without the final flush, for callers that make many.
void MoveDown(CFile& file, uint64_t source, uint64_t destination, uint64_t count, size_t chunkSize)
{
    if (destination > source) Refuse(L"downward byte move to a higher position");
    const uint64_t total = AvailableCount(file, source, destination, count);
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min<uint64_t>(chunkSize, total)));
    for (uint64_t done = 0; done < total;) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(chunkSize, total - done));
        size_t got = 0;
        ReadAt(file, source + done, buffer, piece, got);
        if (got == 0) break;
        WriteAt(file, destination + done, buffer.data(), got);
        // Advancing by the bytes really read lets a short read continue at the next unread byte.
        done += got;
    }
}

} // namespace

void MoveFileBytesDown(CFile& file, uint64_t source, uint64_t destination, uint64_t count, size_t chunkSize)
{
    CheckChunk(chunkSize);
    MoveDown(file, source, destination, count, chunkSize);
    file.Flush();
}

void ReplaceFileRange(CFile& file, uint64_t offset, uint64_t oldLength, uint64_t newLength, const void* newBytes,
                      size_t chunkSize)
{
    CheckChunk(chunkSize);
    const uint64_t length = file.GetLength();
    if (offset > length || oldLength > length - offset) Refuse(L"replaced range outside the file");
    const uint64_t tail = length - offset - oldLength;
    // The new bytes and the tail behind them are checked separately, so offset + newLength is
    // known not to wrap before it is used in the second test.
    if (!FitsAfter(offset, newLength) || !FitsAfter(offset + newLength, tail))
        Refuse(L"replaced range beyond the largest file position");
    const auto* bytes = static_cast<const unsigned char*>(newBytes);
    if (oldLength < newLength) {
        // Growing needs the tail out of the way before the new bytes are written, or they would
        // overwrite its start. With length 20, offset 10, oldLength 2 and newLength 5, bytes 12 to
        // 19 move to 15 to 22, then 10 to 14 are written.
        file.SetLength(length + newLength - oldLength);
        MoveFileBytesUp(file, offset + oldLength, offset + newLength, tail, chunkSize);
        file.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
        if (bytes != nullptr) file.Write(bytes, static_cast<size_t>(newLength));
        file.Flush();
        return;
    }
    file.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    // When the range shrinks or keeps its size, the new bytes fit inside the old range, so they
    // can be written before the tail moves. The file is shortened only after the tail has been
    // copied.
    if (bytes != nullptr && newLength != 0) file.Write(bytes, static_cast<size_t>(newLength));
    file.Flush();
    if (oldLength != newLength) {
        MoveFileBytesDown(file, offset + oldLength, offset + newLength, tail, chunkSize);
        file.SetLength(length - oldLength + newLength);
    }
}

void DeleteFileRanges(CFile& file, std::span<const FileByteRange> ranges)
{
    const uint64_t length = file.GetLength();
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].m_offset > length) Refuse(L"deleted range outside the file");
        // Comparing the distance between offsets with the previous length avoids adding offset and
        // length, which could wrap. Ranges that touch are allowed.
        if (i > 0 &&
            (ranges[i].m_offset < ranges[i - 1].m_offset ||
             ranges[i].m_offset - ranges[i - 1].m_offset < ranges[i - 1].m_length))
            Refuse(L"deleted ranges unsorted or overlapping");
    }
    uint64_t removed = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const FileByteRange& range = ranges[i];
        const uint64_t rangeRemoved = std::min(range.m_length, length - range.m_offset);
        const uint64_t end = range.m_offset + rangeRemoved;
        const uint64_t next = i + 1 < ranges.size() ? ranges[i + 1].m_offset : length;
        // Only the bytes between this range and the next move, by the total removed so far. In a
        // file of 100 bytes, removing 5 at 10 and 10 at 20 moves 15 to 19 down to 10, then 30 to
        // 99 down to 15, leaving 85.
        MoveDown(file, end, range.m_offset - removed, next - end, kDeleteChunk);
        removed += rangeRemoved;
    }
    file.SetLength(length - removed);
    file.Flush();
}

void MergeAdjacentRanges(std::vector<FileByteRange>& ranges)
{
    if (ranges.empty()) return;
    size_t kept = 0;
    for (size_t i = 1; i < ranges.size(); ++i) {
        // Compacts the vector in place: kept never passes i, so no unread range is overwritten.
        // Ranges of (0, 5), (5, 3) and (10, 2) become (0, 8) and (10, 2).
        FileByteRange& last = ranges[kept];
        if (ranges[i].m_offset == last.m_offset + last.m_length)
            last.m_length += ranges[i].m_length;
        else
            ranges[++kept] = ranges[i];
    }
    ranges.resize(kept + 1);
}

} // namespace talvorn
