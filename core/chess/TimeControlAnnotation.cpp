/*
 * Converts a time control between periods in milliseconds and a fixed payload of three 11-byte
 * records in centiseconds. WritePayload stores at most the first three periods and fills the rest
 * with fillers; ReadPayload rebuilds the list until a filler, a period for the rest of the game or
 * the third record ends it. Both sides must agree on the field order, on 1000 as the open move
 * count and on the filler kind.
 */
#include "core/chess/TimeControlAnnotation.h"

#include "core/util/BinaryStream.h"

#include <algorithm>
#include <cstdint>

namespace talvorn {

namespace {

constexpr int kStoredPeriods = 3;
constexpr int kPeriodRecordLength = 11;
constexpr int kRestOfGameMoves = 1000;
constexpr unsigned char kKindMoves = 1;
constexpr unsigned char kKindIncrement = 3;
constexpr unsigned char kKindFiller = 5;

void WritePeriod(CFile& stream, int32_t centiseconds, int32_t incrementCentiseconds, int moves, unsigned char kind)
{
    WriteBigEndianI32(stream, centiseconds);
    WriteBigEndianI32(stream, incrementCentiseconds);
    WriteBigEndianU16(stream, static_cast<uint32_t>(moves));
    stream.Write(&kind, 1);
}

int32_t ToMilliseconds(int32_t centiseconds)
{
    // Multiplied in 64 bits, since 300000000 centiseconds would overflow as milliseconds; the
    // result is held at 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{centiseconds} * 10, INT32_MIN, INT32_MAX));
}

} // namespace

std::unique_ptr<CAnnotation> CTimeControlAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CTimeControlAnnotation(*this));
}

void CTimeControlAnnotation::WritePayload(CFile& stream) const
{
    const int count = std::min(m_value.GetSize(), kStoredPeriods);
    for (int i = 0; i < count; ++i) {
        const TimeControlPeriod& period = m_value.GetAt(i);
        // Anything below a centisecond is dropped: 15 ms is stored as 1 and reads back as 10 ms.
        const int32_t increment = period.increment / 10;
        // 1000 stands for the rest of the game, so a period's own move count
        // stays below it.
        const bool hasMoves = period.moves > 0;
        // A period of 1500 moves is stored as 999.
        const int moves = hasMoves ? std::min(period.moves, kRestOfGameMoves - 1) : kRestOfGameMoves;
        const unsigned char kind = hasMoves ? kKindMoves : increment != 0 ? kKindIncrement : 0;
        WritePeriod(stream, period.time / 10, increment, moves, kind);
    }
    // Three records are written whatever the count, because GetPayloadSize promises 33 bytes.
    for (int i = count; i < kStoredPeriods; ++i)
        WritePeriod(stream, 0, 0, kRestOfGameMoves, kKindFiller);
}

void CTimeControlAnnotation::ReadPayload(int length, CFile& stream)
{
    m_value.RemoveAll();
    int left = std::max(length, 0);
    while (left >= kPeriodRecordLength && m_value.GetSize() < kStoredPeriods) {
        TimeControlPeriod period;
        period.time = ToMilliseconds(ReadBigEndianI32(stream));
        period.increment = ToMilliseconds(ReadBigEndianI32(stream));
        const int moves = ReadBigEndianU16(stream);
        period.moves = moves == kRestOfGameMoves ? 0 : moves;
        unsigned char kind = 0;
        ReadExact(stream, &kind, 1);
        left -= kPeriodRecordLength;
        // A filler only pads the record: read as a period it would end the
        // time control after the last real period instead of repeating it.
        if (kind == kKindFiller && period.time == 0 && period.increment == 0 && period.moves == 0) break;
        m_value.Add(period);
        // Nothing can follow a period that lasts to the end of the game, so later records are
        // ignored.
        if (period.moves == 0) break;
    }
    // The base class gets the bytes not consumed: one period with a move count and two fillers
    // stop the loop after 22 bytes, leaving 11.
    CAnnotation::ReadPayload(left, stream);
}

} // namespace talvorn
