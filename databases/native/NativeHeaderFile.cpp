/*
 * Converts between the 46-byte stored records and NativeRecord, and keeps the record count in the
 * file header in step with them. Reads and writes go through batches that seek to a record's
 * place, so no call relies on where an earlier one left the stream. Loading or InitNew has to come
 * first, because WriteHeader writes back the header bytes held in memory. The count in memory is
 * limited to what the file holds, while the stated count remembers what the header last said;
 * DeferCount compares the two.
 */
#include "databases/native/NativeHeaderFile.h"

#include "core/util/BinaryStream.h"
#include "databases/native/BigEndianBytes.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstring>

namespace talvorn {

namespace {

constexpr int kShiftBatch = 1024;

// The file header and its padding fill the place of one record, so record 0 starts at 46 and
// record 9 at 460. The product is taken in 64 bits and does not overflow for large numbers.
uint64_t RecordOffset(int64_t number) { return static_cast<uint64_t>(number + 1) * kNativeRecordSize; }

} // namespace

// Sets each of the 46 bytes, so the buffer needs no clearing first. References take three bytes:
// -1 is stored as FF FF FF and is read back as -1 by the signed 24-bit read in DecodeNativeRecord.
void EncodeGameRecord(const NativeRecord& record, uint8_t bytes[kNativeRecordSize])
{
    bytes[0] = record.flags;
    PutBigEndian(bytes + 1, record.gameDataOffset, 4);
    PutBigEndian(bytes + 5, record.annotationOffset, 4);
    PutBigEndian(bytes + 9, static_cast<uint32_t>(record.white), 3);
    PutBigEndian(bytes + 12, static_cast<uint32_t>(record.black), 3);
    PutBigEndian(bytes + 15, static_cast<uint32_t>(record.tournament), 3);
    PutBigEndian(bytes + 18, static_cast<uint32_t>(record.annotator), 3);
    PutBigEndian(bytes + 21, static_cast<uint32_t>(record.source), 3);
    PutBigEndian(bytes + 24, record.date, 3);
    bytes[27] = record.result;
    bytes[28] = record.reserved;
    bytes[29] = record.round;
    bytes[30] = record.subround;
    PutBigEndian(bytes + 31, record.whiteElo, 2);
    PutBigEndian(bytes + 33, record.blackElo, 2);
    PutBigEndian(bytes + 35, record.eco, 2);
    PutBigEndian(bytes + 37, record.medals, 2);
    PutBigEndian(bytes + 39, record.contentFlags, 4);
    PutBigEndian(bytes + 43, record.contentSizeFlags, 2);
    bytes[45] = record.moveCount;
}

// Leaves bytes 5, 6 and 18 to 45 alone, so the caller must have filled them. Source comes before
// annotator here, the reverse of their order in a game record.
void EncodeTextRecord(const NativeRecord& record, uint8_t bytes[kNativeRecordSize])
{
    bytes[0] = record.flags;
    PutBigEndian(bytes + 1, record.gameDataOffset, 4);
    PutBigEndian(bytes + 7, static_cast<uint32_t>(record.tournament), 3);
    PutBigEndian(bytes + 10, static_cast<uint32_t>(record.source), 3);
    PutBigEndian(bytes + 13, static_cast<uint32_t>(record.annotator), 3);
    bytes[16] = record.round;
    bytes[17] = record.subround;
}

// The flags byte is decoded first because it selects the layout. A record that is neither game nor
// text keeps only its flags; its offsets stay 0, so the slot search and the offset shift pass it
// by.
NativeRecord DecodeNativeRecord(const uint8_t bytes[kNativeRecordSize])
{
    NativeRecord record;
    record.flags = bytes[0];
    if (record.IsGame()) {
        record.gameDataOffset = GetBigEndian(bytes + 1, 4);
        record.annotationOffset = GetBigEndian(bytes + 5, 4);
        record.white = GetBigEndianSigned24(bytes + 9);
        record.black = GetBigEndianSigned24(bytes + 12);
        record.tournament = GetBigEndianSigned24(bytes + 15);
        record.annotator = GetBigEndianSigned24(bytes + 18);
        record.source = GetBigEndianSigned24(bytes + 21);
        record.date = GetBigEndian(bytes + 24, 3);
        record.result = bytes[27];
        record.reserved = bytes[28];
        record.round = bytes[29];
        record.subround = bytes[30];
        record.whiteElo = static_cast<uint16_t>(GetBigEndian(bytes + 31, 2));
        record.blackElo = static_cast<uint16_t>(GetBigEndian(bytes + 33, 2));
        record.eco = static_cast<uint16_t>(GetBigEndian(bytes + 35, 2));
        record.medals = static_cast<uint16_t>(GetBigEndian(bytes + 37, 2));
        record.contentFlags = GetBigEndian(bytes + 39, 4);
        record.contentSizeFlags = static_cast<uint16_t>(GetBigEndian(bytes + 43, 2));
        record.moveCount = bytes[45];
    } else if (record.IsText()) {
        record.gameDataOffset = GetBigEndian(bytes + 1, 4);
        record.tournament = GetBigEndianSigned24(bytes + 7);
        record.source = GetBigEndianSigned24(bytes + 10);
        record.annotator = GetBigEndianSigned24(bytes + 13);
        record.round = bytes[16];
        record.subround = bytes[17];
    }
    return record;
}

void CNativeHeaderFile::InitNew()
{
    std::memset(m_header, 0, sizeof m_header);
    PutBigEndian(m_header + 1, kNativeFileHeaderSize, 2);
    PutBigEndian(m_header + 3, kNativeRecordSize, 2);
    // The count includes the header's own place, so 1 means no games.
    m_recordCount = 1;
    WriteHeader();
    // Bytes 44 and 45 pad the header to the first record.
    const uint8_t padding[2] = {};
    // Relies on WriteHeader leaving the stream right behind the 44 header bytes.
    Stream().Write(padding, sizeof padding);
}

void CNativeHeaderFile::ReadHeader()
{
    CFile& stream = Stream();
    const uint64_t length = stream.GetLength();
    stream.SeekToBegin();
    std::memset(m_header, 0, sizeof m_header);
    const size_t got = ReadExact(stream, m_header, sizeof m_header);
    const uint32_t headerSize = GetBigEndian(m_header + 1, 2);
    const uint32_t recordSize = GetBigEndian(m_header + 3, 2);
    // The short count occupies bytes 7 to 9, so fewer than ten bytes, read or declared, would
    // leave it incomplete.
    if (got < 10 || (m_header[0] & 0x7F) != 0 || recordSize != kNativeRecordSize || headerSize < 10 ||
        headerSize > kNativeRecordSize)
        ThrowDamaged(L"the file header is not a game header file (flags, header or record size)");
    uint64_t count = GetBigEndian(m_header + 7, 3);
    // The eight-byte count at 36 replaces the three-byte one only when the header is declared and
    // read in full; a shorter header is limited to 16,777,215.
    if (headerSize >= kNativeFileHeaderSize && got == sizeof m_header) {
        count = 0;
        for (int i = 0; i < 8; ++i)
            count = count << 8 | m_header[36 + i];
    }
    // A file of 460 bytes has ten places, the header and nine records. A partial record at the end
    // is not counted, and a bare 44-byte header, which divides to 0, is raised to 1.
    const uint64_t present = std::max<uint64_t>(1, length / kNativeRecordSize);
    // A stored count of 0 is read as 1, and larger counts stop at INT32_MAX so that GetGameCount
    // fits an int.
    m_statedRecordCount = static_cast<int64_t>(std::clamp<uint64_t>(count, 1, INT32_MAX));
    m_recordCount =
        std::min<int64_t>(m_statedRecordCount, static_cast<int64_t>(std::min<uint64_t>(present, INT32_MAX)));
}

// Stores the count twice, in three bytes at 7 and in eight bytes at 36, highest byte first. The
// other header bytes go back as they were loaded.
void CNativeHeaderFile::WriteHeader()
{
    const auto count = static_cast<uint64_t>(m_recordCount);
    m_statedRecordCount = m_recordCount;
    PutBigEndian(m_header + 7, static_cast<uint32_t>(count), 3);
    for (int i = 0; i < 8; ++i)
        m_header[36 + i] = static_cast<uint8_t>(count >> (56 - 8 * i));
    CFile& stream = Stream();
    stream.SeekToBegin();
    stream.Write(m_header, sizeof m_header);
}

// Changes the count alone: no record is written, cleared or cut off here.
void CNativeHeaderFile::SetGameCount(int games)
{
    m_recordCount = static_cast<int64_t>(games) + 1;
    if (!m_deferCount) WriteHeader();
}

void CNativeHeaderFile::DeferCount(bool on)
{
    // While deferred, m_statedRecordCount keeps the value last read or written, so a difference
    // from m_recordCount shows that the header is behind.
    const bool wasOn = m_deferCount;
    m_deferCount = on;
    // A count that did not change is not written again.
    if (wasOn && !on && m_statedRecordCount != m_recordCount) WriteHeader();
}

// The game count is not consulted, only the end of the file, so callers limit n themselves. A
// result below n means the file ended early.
int CNativeHeaderFile::ReadRecords(std::vector<NativeRecord>& records, int first, int n)
{
    records.clear();
    if (first < 0 || n <= 0) return 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(n) * kNativeRecordSize);
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(RecordOffset(first)), SeekFrom::Begin);
    // The division drops a record of which only part could be read.
    const size_t count = ReadExact(stream, buffer.data(), buffer.size()) / kNativeRecordSize;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i)
        records.push_back(DecodeNativeRecord(buffer.data() + i * kNativeRecordSize));
    return static_cast<int>(count);
}

void CNativeHeaderFile::WriteRecords(const std::vector<NativeRecord>& records, int first, int n)
{
    // No more records are written than the vector holds, whatever n says.
    n = std::min(n, static_cast<int>(records.size()));
    if (first < 0 || n <= 0) return;
    std::vector<uint8_t> buffer(static_cast<size_t>(n) * kNativeRecordSize);
    CFile& stream = Stream();
    const auto offset = static_cast<int64_t>(RecordOffset(first));
    // A batch of games alone overwrites its whole range, so the read is needed only when another
    // kind is present. Places past the end of the file stay zero in the buffer.
    const bool hasOtherKinds =
        std::any_of(records.begin(), records.begin() + n, [](const NativeRecord& r) { return !r.IsGame(); });
    if (hasOtherKinds) {
        // Text and empty records keep the stored bytes that the in-memory
        // form does not carry.
        stream.Seek(offset, SeekFrom::Begin);
        ReadExact(stream, buffer.data(), buffer.size());
    }
    for (int i = 0; i < n; ++i) {
        uint8_t* bytes = buffer.data() + static_cast<size_t>(i) * kNativeRecordSize;
        const NativeRecord& record = records[static_cast<size_t>(i)];
        if (record.IsGame())
            EncodeGameRecord(record, bytes);
        else if (record.IsText()) {
            // If the place held a game, its bytes at 5, 6 and 18 to 45 would otherwise stay behind
            // in the text record.
            if (!DecodeNativeRecord(bytes).IsText()) std::memset(bytes, 0, kNativeRecordSize); // a new text record
            EncodeTextRecord(record, bytes);
        }
    }
    // The read above may have moved the stream, so the write has to seek to the start again.
    stream.Seek(offset, SeekFrom::Begin);
    stream.Write(buffer.data(), buffer.size());
}

// A number that cannot be read gives a default record with flags 0, which is neither game nor
// text.
NativeRecord CNativeHeaderFile::ReadRecord(int number)
{
    std::vector<NativeRecord> records;
    if (ReadRecords(records, number, 1) != 1) return NativeRecord();
    return records.front();
}

void CNativeHeaderFile::WriteRecord(const NativeRecord& record, int number)
{
    if (!record.IsGame()) {
        WriteRecords({record}, number, 1);
        return;
    }
    if (number < 0) return;
    // A game record is written whole: nothing stored needs reading first.
    uint8_t bytes[kNativeRecordSize];
    EncodeGameRecord(record, bytes);
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(RecordOffset(number)), SeekFrom::Begin);
    stream.Write(bytes, sizeof bytes);
}

void CNativeHeaderFile::ShiftDataOffsets(int first, int64_t gameDelta, int64_t annotationDelta)
{
    // With nothing to add, the whole pass over the file is saved.
    if (gameDelta == 0 && annotationDelta == 0) return;
    std::vector<NativeRecord> records;
    for (int at = std::max(first, 0); at < GetGameCount();) {
        const int count = ReadRecords(records, at, std::min(kShiftBatch, GetGameCount() - at));
        if (count == 0) break;
        for (NativeRecord& record : records) {
            // Offset 0 means no data and must stay 0, or the record would seem to own some. With a
            // delta of -40, offset 500 becomes 460; the sum is taken in 64 bits and then narrowed
            // to the stored 32.
            if (record.gameDataOffset != 0)
                record.gameDataOffset = static_cast<uint32_t>(record.gameDataOffset + gameDelta);
            if (record.annotationOffset != 0)
                record.annotationOffset = static_cast<uint32_t>(record.annotationOffset + annotationDelta);
        }
        WriteRecords(records, at, count);
        at += count;
    }
}

// For offsets 100, 0, 250, record 0 gives {100, 150}, record 1 has no data and gives {250, 0}, and
// record 2 gives {250, -1}. The length is the distance to the next offset in record order, so it
// relies on data being stored in that order.
std::pair<int64_t, int64_t> CNativeHeaderFile::FindDataSlot(int number, Offset which)
{
    const auto offsetOf = [which](const NativeRecord& record) -> int64_t {
        return which == Offset::GameData ? record.gameDataOffset : record.annotationOffset;
    };
    int64_t slotOffset = 0;
    bool found = false;
    bool ownData = false;
    std::vector<NativeRecord> records;
    for (int at = std::max(number, 0); at < GetGameCount();) {
        const int count = ReadRecords(records, at, std::min(kShiftBatch, GetGameCount() - at));
        if (count == 0) break;
        for (int i = 0; i < count; ++i) {
            const int64_t offset = offsetOf(records[static_cast<size_t>(i)]);
            if (offset == 0) continue;
            if (!found) {
                found = true;
                slotOffset = offset;
                // Only the record asked for can have a length; an offset found in a later record
                // merely marks where its data would go.
                ownData = at + i == number;
                if (!ownData) return {slotOffset, 0};
                continue;
            }
            return {slotOffset, offset - slotOffset};
        }
        at += count;
    }
    return {found ? slotOffset : 0, -1};
}

} // namespace talvorn
