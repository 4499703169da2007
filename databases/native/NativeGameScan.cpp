/*
 * Walks a family's header records in number order, adds up one fingerprint per record and, when
 * given a callback, passes it the games that decode. Scan takes the records in batches, works out
 * how far each game's slot reaches, has HashGameRecord hash the stored bytes, and then decodes the
 * game from the same stream. These steps share the stream position and the byte buffer, so one
 * object can run only one Scan at a time.
 */
#include "databases/native/NativeGameScan.h"

#include "core/util/BinaryStream.h"
#include "databases/native/BigEndianBytes.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexStamp.h"

#include <algorithm>

namespace talvorn {

namespace {

constexpr int kRecordBatch = 4096;
// Seeds that keep the kinds of stored form apart.
constexpr uint64_t kOtherRecord = 1;
constexpr uint64_t kNoGameData = 2;
constexpr uint64_t kGameRecord = 3;
constexpr uint64_t kGameRecordPastSlot = 4;

} // namespace

CNativeGameScan::CNativeGameScan(const std::wstring& headerPath)
{
    m_headers.Open(headerPath, false, true);
    const std::wstring dataPath = FindFamilyFile(headerPath, L"krg");
    m_dataStream.Open(dataPath, CFile::modeRead);
    m_data.OpenStream(m_dataStream, false, dataPath);
}

uint64_t CNativeGameScan::HashGameRecord(const NativeRecord& record, int64_t slotLength)
{
    // The bounds ReadGameData applies: the file, then the slot.
    const uint64_t offset = record.gameDataOffset;
    const uint64_t fileLength = m_dataStream.GetLength();
    // An offset inside the data file's header or past its end has no bytes to hash, so such a game
    // gets a fixed hash under its own seed.
    if (offset < kNativeDataHeaderSize || offset >= fileLength) return HashStoredBytes(nullptr, 0, kNoGameData);
    uint64_t limit = fileLength - offset;
    if (slotLength >= 0) limit = std::min<uint64_t>(limit, static_cast<uint64_t>(slotLength));
    uint8_t head[4] = {};
    m_dataStream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    const size_t got = ReadExact(m_dataStream, head, sizeof head);
    // Bytes 1 to 3 give the length counted from the record's start, so 00 01 2C is 300 bytes,
    // these four included. If the file ends within the head, the bytes that are there count as the
    // record.
    const uint64_t length = got == sizeof head ? GetBigEndian(head + 1, 3) : got;
    m_bytes.resize(static_cast<size_t>(std::min<uint64_t>(length, limit)));
    m_dataStream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    m_bytes.resize(ReadExact(m_dataStream, m_bytes.data(), m_bytes.size()));
    // A stated length of 300 in a slot of 200 hashes 200 bytes, under the seed for records cut by
    // their bound.
    return HashStoredBytes(m_bytes.data(), m_bytes.size(), length > limit ? kGameRecordPastSlot : kGameRecord);
}

uint64_t CNativeGameScan::Scan(int begin, int end, const std::function<void(int, const CGame&)>& use)
{
    const int count = GetGameCount();
    end = std::min(end, count);
    // Unsigned addition wraps and ignores order, so the sums of separate ranges can be added up to
    // that of the whole.
    uint64_t sum = 0;
    std::vector<NativeRecord> records;
    CGame game;
    for (int first = std::max(begin, 0); first < end;) {
        const int wanted = std::min(kRecordBatch, end - first);
        // One record more where there is one: it bounds the last one's slot.
        const int got = m_headers.ReadRecords(records, first, std::min(wanted + 1, count - first));
        // The extra record read for its offset is not counted as used; it comes first in the next
        // batch.
        const int used = std::min(got, wanted);
        if (used <= 0) break;
        for (int i = 0; i < used; ++i) {
            const NativeRecord& record = records[static_cast<size_t>(i)];
            const int number = first + i;
            if (!record.IsGame()) {
                // The deleted mark is masked off, so setting it on a text does not change the sum.
                const uint8_t kind = record.flags & 0x7F;
                sum += GameFingerprint(number, HashStoredBytes(&kind, 1, kOtherRecord));
                continue;
            }
            // The slot runs to the next record with data (as FindDataSlot
            // finds it).
            int64_t slotLength = -1;
            if (record.gameDataOffset != 0) {
                int at = i + 1;
                while (at < got && records[static_cast<size_t>(at)].gameDataOffset == 0)
                    ++at;
                // Offsets 100, 0, 250 give the first game a slot of 150. If the batch holds no
                // later offset, the search goes on in the file; after the last record the length
                // stays -1 and only the file's end is the bound.
                if (at < got)
                    slotLength = static_cast<int64_t>(records[static_cast<size_t>(at)].gameDataOffset) -
                        static_cast<int64_t>(record.gameDataOffset);
                else if (first + got < count)
                    slotLength = m_headers.FindDataSlot(number, CNativeHeaderFile::Offset::GameData).second;
            }
            // Hashing comes before decoding, so a game that cannot be decoded still counts in the
            // sum.
            sum += GameFingerprint(number, HashGameRecord(record, slotLength));
            if (!use) continue;
            try {
                m_data.ReadGameData(game, record.gameDataOffset, slotLength, false);
            } catch (const CFileException&) {
                continue;
            } catch (const CInvalidArgException&) {
                continue;
            }
            use(number, game);
        }
        first += used;
    }
    return sum;
}

} // namespace talvorn
