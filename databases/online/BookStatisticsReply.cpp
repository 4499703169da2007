/*
 * Converts opening-book statistics between their wire records and CBookStatistics, and reads a
 * whole server reply made of such records. A reply is a count word followed by that many records;
 * the first describes the position and the rest its moves. Each record carries its own length in
 * front, so the reader lifts it out of the stream before taking it apart. Reader and writer must
 * keep the same field order and the same name-byte coding, since nothing in a record labels its
 * fields.
 */
#include "databases/online/BookStatisticsReply.h"

#include "core/util/BinaryStream.h"
#include "databases/online/ProtocolTables.h"
#include "platform/MemFile.h"

#include <algorithm>
#include <array>
#include <climits>

namespace talvorn {

namespace {

// The smallest record: its length word.
constexpr uint64_t kMinRecordSize = 4;

// Appends the low byte first: 0x01020304 goes out as 04 03 02 01.
void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

bool ReadRemoteBookStatistics(CFile& stream, CBookStatistics& statistics)
{
    const uint64_t start = stream.GetPosition();
    const uint32_t length = ReadRaw32(stream);
    // A length beyond the bytes left puts the stream back before the length word and leaves
    // statistics as the caller passed it.
    if (GetBytesLeft(stream) < length) {
        stream.Seek(static_cast<int64_t>(start), SeekFrom::Begin);
        return false;
    }
    // The content is read on its own, so a short record never reads into the
    // next one.
    std::vector<unsigned char> content(length);
    ReadExact(stream, content.data(), length);
    CMemFile record(std::move(content));

    statistics = CBookStatistics();
    statistics.m_recordWord = ReadRaw32(record);
    // Day takes the low 5 bits, month the next 4, year the rest: 1036399 gives year 2024, month 3,
    // day 15.
    const uint32_t date = ReadRaw32(record);
    statistics.m_year = static_cast<int32_t>(date >> 9);
    statistics.m_month = static_cast<int32_t>((date >> 5) & 15);
    statistics.m_day = static_cast<int32_t>(date & 31);
    const auto blackWins = static_cast<int32_t>(ReadRaw32(record));
    const auto draws = static_cast<int32_t>(ReadRaw32(record));
    const auto whiteWins = static_cast<int32_t>(ReadRaw32(record));
    statistics.SetResults(blackWins, draws, whiteWins);
    statistics.m_otherResults = static_cast<int32_t>(ReadRaw32(record));
    // The total is not in the record. It is added in 64 bits and clamped, so 2147483647 scored
    // games plus 1 other stay at 2147483647 instead of overflowing.
    const int64_t all = int64_t{statistics.m_scoredGames} + statistics.m_otherResults;
    statistics.m_allGames = static_cast<int32_t>(std::clamp<int64_t>(all, INT32_MIN, INT32_MAX));
    statistics.m_ratedWhiteGames = static_cast<int32_t>(ReadRaw32(record));
    statistics.m_whiteRatingSum = ReadRawInt64(record);
    statistics.m_ratedBlackGames = static_cast<int32_t>(ReadRaw32(record));
    statistics.m_blackRatingSum = ReadRawInt64(record);
    const uint8_t nameLength = ReadU8(record);
    statistics.m_nameBytes.resize(nameLength);
    const size_t got = ReadExact(record, statistics.m_nameBytes.data(), nameLength);
    // A record that ends inside the name keeps just the bytes that were there.
    statistics.m_nameBytes.resize(got);
    const auto& table = ProtocolTables().m_nameBytes;
    for (size_t i = 0; i < got; ++i)
        statistics.m_nameBytes[i] = static_cast<uint8_t>(i + table[statistics.m_nameBytes[i]]);
    return true;
}

void WriteRemoteBookStatistics(std::vector<uint8_t>& out, const CBookStatistics& statistics)
{
    std::vector<uint8_t> record;
    PutWord(record, statistics.m_recordWord);
    PutWord(record,
            static_cast<uint32_t>(statistics.m_year << 9 | (statistics.m_month & 15) << 5 | (statistics.m_day & 31)));
    PutWord(record, static_cast<uint32_t>(statistics.m_blackWins));
    PutWord(record, static_cast<uint32_t>(statistics.m_draws));
    PutWord(record, static_cast<uint32_t>(statistics.m_whiteWins));
    PutWord(record, static_cast<uint32_t>(statistics.m_otherResults));
    PutWord(record, static_cast<uint32_t>(statistics.m_ratedWhiteGames));
    PutWord(record, static_cast<uint32_t>(statistics.m_whiteRatingSum));
    PutWord(record, static_cast<uint32_t>(static_cast<uint64_t>(statistics.m_whiteRatingSum) >> 32));
    PutWord(record, static_cast<uint32_t>(statistics.m_ratedBlackGames));
    PutWord(record, static_cast<uint32_t>(statistics.m_blackRatingSum));
    PutWord(record, static_cast<uint32_t>(static_cast<uint64_t>(statistics.m_blackRatingSum) >> 32));
    // The length has one byte, so a longer name is cut; 300 cast unclamped would be written as 44.
    const size_t count = std::min<size_t>(statistics.m_nameBytes.size(), 255);
    record.push_back(static_cast<uint8_t>(count));
    // Inverse of the name-byte table: the stored byte b at index i is the one
    // whose table value is (name - i) mod 256.
    std::array<uint8_t, 256> inverse{};
    const auto& table = ProtocolTables().m_nameBytes;
    for (int b = 0; b < 256; ++b)
        inverse[table[b]] = static_cast<uint8_t>(b);
    // Name byte 65 at index 2 is stored as the b with table[b] = 63; reading adds the 2 back.
    for (size_t i = 0; i < count; ++i)
        record.push_back(inverse[static_cast<uint8_t>(statistics.m_nameBytes[i] - i)]);
    // The length word does not count itself: a 10-byte name makes a record of 59 bytes, and 63 are
    // appended.
    PutWord(out, static_cast<uint32_t>(record.size()));
    out.insert(out.end(), record.begin(), record.end());
}

PayloadStatus ReadBookStatisticsReply(const std::vector<uint8_t>& payload, int32_t requestId,
                                      CBookStatisticsReply& reply)
{
    reply = CBookStatisticsReply();
    reply.m_requestId = requestId;
    CMemFile stream(payload.data(), payload.size());
    const uint32_t count = ReadRaw32(stream);
    // A payload too short for the count word is damage, not an empty reply.
    if (count == 0) return payload.size() >= 4 ? PayloadStatus::Sound : PayloadStatus::Damaged;
    // Checked before the resize below: with 40 bytes left, a count of 11 is refused.
    if (count > GetBytesLeft(stream) / kMinRecordSize) return PayloadStatus::Damaged;
    if (count > kMaxBookReplyRecords) return PayloadStatus::BeyondBound;
    if (!ReadRemoteBookStatistics(stream, reply.m_position)) return PayloadStatus::Damaged;
    reply.m_moves.resize(count - 1);
    for (CBookStatistics& move : reply.m_moves)
        if (!ReadRemoteBookStatistics(stream, move)) return PayloadStatus::Damaged;
    return PayloadStatus::Sound;
}

} // namespace talvorn
