/*
 * Reads and writes two flat per-game files, in which a game's number gives its byte position
 * directly. Both keep the count in memory and in the file header; loading cuts it down to the
 * entries really present, and reads are bounded by it. Writes past the end raise the count,
 * storing the entries first and the header after them.
 */
#include "databases/native/IndexFiles.h"

#include "core/util/BinaryStream.h"
#include "core/util/FileRanges.h"
#include "databases/native/BigEndianBytes.h"
#include "platform/Exception.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace talvorn {

namespace {

// Entries moved per round by ShiftOffsets, 4096 bytes at a time.
constexpr int kBatch = 1024;

// Puts the value together byte by byte, lowest first, whatever the host's own order: 01 02 00 00
// gives 513.
uint32_t GetLittle32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutLittle32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Counts whole entries only: 15 bytes with a 4-byte header and 4-byte entries hold 2. The early
// return keeps the unsigned subtraction from wrapping on a file shorter than its header.
int EntriesPresent(uint64_t length, uint64_t headerSize, uint64_t entrySize)
{
    if (length <= headerSize) return 0;
    return static_cast<int>(std::min<uint64_t>((length - headerSize) / entrySize, INT_MAX));
}

} // namespace

void CGameIndexFile::InitNew()
{
    m_count = 0;
    WriteHeader();
}

void CGameIndexFile::ReadHeader()
{
    CFile& stream = Stream();
    stream.SeekToBegin();
    const uint32_t count = ReadRaw32(stream);
    // A stored count of 10 in a file of 24 bytes becomes 5. The smaller value also always fits an
    // int.
    m_count = static_cast<int>(std::min<uint64_t>(count, EntriesPresent(stream.GetLength(), 4, 4)));
}

void CGameIndexFile::WriteHeader()
{
    CFile& stream = Stream();
    stream.SeekToBegin();
    WriteRaw32(stream, static_cast<uint32_t>(m_count));
}

void CGameIndexFile::SetCount(int count)
{
    // Changes only the count; lowering it leaves the entries beyond it in the file, where reads no
    // longer reach them.
    m_count = std::max(count, 0);
    WriteHeader();
}

bool CGameIndexFile::ReadOffset(int number, uint32_t& offset)
{
    if (number < 0 || number >= m_count) return false;
    CFile& stream = Stream();
    // The added 1 steps over the count at the start: game 0 is at byte 4, game 3 at byte 16. The
    // cast comes before the multiplication so that high numbers do not overflow an int.
    stream.Seek(4 * (static_cast<int64_t>(number) + 1), SeekFrom::Begin);
    offset = ReadRaw32(stream);
    return true;
}

void CGameIndexFile::WriteOffset(int number, uint32_t offset)
{
    if (number < 0) return;
    CFile& stream = Stream();
    stream.Seek(4 * (static_cast<int64_t>(number) + 1), SeekFrom::Begin);
    WriteRaw32(stream, offset);
    // The entry is written before the count that covers it, so a failed write does not leave a
    // count that includes it.
    if (number >= m_count) SetCount(number + 1);
}

int CGameIndexFile::ReadEntries(std::vector<uint32_t>& entries, int first, int n)
{
    entries.clear();
    if (first < 0 || first >= m_count || n <= 0) return 0;
    const int count = std::min(n, m_count - first);
    std::vector<uint8_t> buffer(static_cast<size_t>(count) * 4, 0);
    CFile& stream = Stream();
    stream.Seek(4 * (static_cast<int64_t>(first) + 1), SeekFrom::Begin);
    // A partly read entry is dropped, so the result can be smaller than asked for; callers must
    // advance by what is returned.
    const size_t got = ReadExact(stream, buffer.data(), buffer.size()) / 4;
    for (size_t i = 0; i < got; ++i)
        entries.push_back(GetLittle32(buffer.data() + 4 * i));
    return static_cast<int>(got);
}

void CGameIndexFile::WriteEntries(const std::vector<uint32_t>& entries, int first)
{
    if (first < 0 || entries.empty()) return;
    std::vector<uint8_t> buffer(entries.size() * 4);
    for (size_t i = 0; i < entries.size(); ++i)
        PutLittle32(buffer.data() + 4 * i, entries[i]);
    CFile& stream = Stream();
    stream.Seek(4 * (static_cast<int64_t>(first) + 1), SeekFrom::Begin);
    stream.Write(buffer.data(), buffer.size());
    const int end = first + static_cast<int>(entries.size());
    // Overwriting entries in the middle leaves the count alone.
    if (end > m_count) SetCount(end);
}

void CGameIndexFile::ShiftOffsets(int first, int64_t delta)
{
    if (delta == 0) return;
    std::vector<uint32_t> entries;
    for (int at = std::max(first, 0); at < m_count;) {
        if (ReadEntries(entries, at, kBatch) == 0) break;
        // The sum is formed in 64 bits, so a negative delta works: 1000 with -200 becomes 800. The
        // result must still fit 32 bits.
        for (uint32_t& entry : entries)
            entry = static_cast<uint32_t>(entry + delta);
        WriteEntries(entries, at);
        at += static_cast<int>(entries.size());
    }
}

void CTeamIndexFile::InitNew()
{
    m_count = 0;
    WriteHeader();
}

void CTeamIndexFile::ReadHeader()
{
    CFile& stream = Stream();
    stream.SeekToBegin();
    uint8_t header[kHeaderSize] = {};
    const size_t got = ReadExact(stream, header, sizeof header);
    // A file with no bytes is an empty index, not a damaged one. In a header cut short, the absent
    // bytes stay zero and go through the checks below.
    if (got == 0) {
        m_count = 0;
        return;
    }
    if (GetLittle32(header) != 1 || GetLittle32(header + 4) != kRecordSize)
        ThrowDamaged(L"the team index has an unknown version or record size");
    m_count = static_cast<int>(
        std::min<uint64_t>(GetLittle32(header + 8), EntriesPresent(stream.GetLength(), kHeaderSize, kRecordSize)));
}

void CTeamIndexFile::WriteHeader()
{
    // Version, record size and count take 12 bytes; the other 20 of the block are written as
    // zeros.
    uint8_t header[kHeaderSize] = {};
    PutLittle32(header, 1);
    PutLittle32(header + 4, kRecordSize);
    PutLittle32(header + 8, static_cast<uint32_t>(m_count));
    CFile& stream = Stream();
    stream.SeekToBegin();
    stream.Write(header, sizeof header);
}

TeamPair CTeamIndexFile::Read(int number)
{
    std::vector<TeamPair> pairs;
    // A number outside the index and a record cut off by the file's end both read as a game
    // without teams.
    if (ReadBatch(pairs, number, 1) != 1) return TeamPair();
    return pairs.front();
}

void CTeamIndexFile::Write(int number, const TeamPair& pair)
{
    if (number < 0) return;
    // Fills the gap first: with 5 records, writing game 8 makes records 5 to 8 empty pairs and
    // then overwrites the last.
    if (number >= m_count) Extend(number + 1);
    uint8_t bytes[kRecordSize];
    // The records are big-endian although the header is not. A reference of -1 becomes four FF
    // bytes, the pattern Extend fills with.
    PutBigEndian(bytes, static_cast<uint32_t>(pair.white), 4);
    PutBigEndian(bytes + 4, static_cast<uint32_t>(pair.black), 4);
    CFile& stream = Stream();
    stream.Seek(kHeaderSize + kRecordSize * static_cast<int64_t>(number), SeekFrom::Begin);
    stream.Write(bytes, sizeof bytes);
}

int CTeamIndexFile::ReadBatch(std::vector<TeamPair>& pairs, int first, int n)
{
    pairs.clear();
    if (first < 0 || first >= m_count || n <= 0) return 0;
    const int wanted = std::min(n, m_count - first);
    std::vector<uint8_t> buffer(static_cast<size_t>(wanted) * kRecordSize);
    CFile& stream = Stream();
    stream.Seek(kHeaderSize + kRecordSize * static_cast<int64_t>(first), SeekFrom::Begin);
    const size_t count = ReadExact(stream, buffer.data(), buffer.size()) / kRecordSize;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* bytes = buffer.data() + i * kRecordSize;
        pairs.push_back(
            {static_cast<int32_t>(GetBigEndian(bytes, 4)), static_cast<int32_t>(GetBigEndian(bytes + 4, 4))});
    }
    return static_cast<int>(count);
}

// Each number may appear only once: a repeat would be counted twice below and lower the count too
// far. Numbers outside the index are ignored.
void CTeamIndexFile::DeleteRecords(std::span<const int> numbers)
{
    std::vector<FileByteRange> ranges;
    for (const int number : numbers) {
        if (number >= 0 && number < m_count)
            ranges.push_back({kHeaderSize + kRecordSize * static_cast<uint64_t>(number), kRecordSize});
    }
    if (ranges.empty()) return;
    // Neighbouring records become one range: games 3 and 4, at bytes 56 and 64, are removed as 16
    // bytes from 56. This relies on the ascending order.
    MergeAdjacentRanges(ranges);
    const auto removed = static_cast<int>(
        std::count_if(numbers.begin(), numbers.end(), [this](int n) { return n >= 0 && n < m_count; }));
    DeleteFileRanges(Stream(), ranges);
    m_count -= removed;
    WriteHeader();
}

void CTeamIndexFile::Extend(int newCount)
{
    if (newCount <= m_count) return;
    CFile& stream = Stream();
    // The end of the last counted record: 5 records end at byte 72. New records must begin exactly
    // there.
    const uint64_t start = kHeaderSize + kRecordSize * static_cast<uint64_t>(m_count);
    // Cuts bytes past the last record (a damaged tail); appends find none,
    // and sparing the call spares a write-back flush and a truncation.
    if (stream.GetLength() != start) stream.SetLength(start);
    // Bytes of FF read back as -1 in either byte order, so every new record is a pair without
    // teams.
    const std::vector<uint8_t> none(static_cast<size_t>(newCount - m_count) * kRecordSize, 0xFF);
    stream.Seek(static_cast<int64_t>(start), SeekFrom::Begin);
    stream.Write(none.data(), none.size());
    m_count = newCount;
    WriteHeader();
}

} // namespace talvorn
