/*
 * Turns integers into bytes of a file object and back. The public functions are thin casts over
 * four templates that take the width in bytes and shift values together or apart, so the result
 * does not depend on the byte order of the host. All integer reads go through ReadExact, which
 * gathers partial reads; whatever is missing at the end of the data becomes zero. Nothing is
 * buffered here, so each call moves the stream's own position.
 */
#include "core/util/BinaryStream.h"

#include <cstring>

namespace talvorn {

namespace {

// Reads width bytes; the bytes that did not arrive are zero.
template <size_t Width>
void ReadPadded(CFile& stream, unsigned char (&bytes)[Width])
{
    const size_t got = ReadExact(stream, bytes, Width);
    std::memset(bytes + got, 0, Width - got);
}

// The first byte ends up highest: 12 34 56 gives 0x123456. When data runs out the low bytes are
// the missing ones, so a lone 0x12 read as two bytes gives 0x1200.
template <size_t Width>
uint64_t ReadBig(CFile& stream)
{
    unsigned char bytes[Width];
    ReadPadded(stream, bytes);
    uint64_t value = 0;
    for (unsigned char byte : bytes)
        value = (value << 8) | byte;
    return value;
}

// Goes from the last byte to the first, so the first ends up lowest. Here the missing bytes are
// the high ones: a lone 0x12 read as two bytes gives 0x0012.
template <size_t Width>
uint64_t ReadLittle(CFile& stream)
{
    unsigned char bytes[Width];
    ReadPadded(stream, bytes);
    uint64_t value = 0;
    for (size_t i = Width; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// Fills the buffer from the back with the lowest byte first; bits above the width are dropped. The
// test i-- > 0 ends the loop at index 0 with an unsigned counter.
template <size_t Width>
void WriteBig(CFile& stream, uint64_t value)
{
    unsigned char bytes[Width];
    for (size_t i = Width; i-- > 0; value >>= 8)
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
    stream.Write(bytes, Width);
}

template <size_t Width>
void WriteLittle(CFile& stream, uint64_t value)
{
    unsigned char bytes[Width];
    for (size_t i = 0; i < Width; ++i, value >>= 8)
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
    stream.Write(bytes, Width);
}

} // namespace

size_t ReadExact(CFile& stream, void* buffer, size_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        // A read may deliver less than asked for, so the rest is requested again behind what has
        // arrived.
        const size_t got = stream.Read(out + done, count - done);
        // Without this exit the loop would never end once the data is used up.
        if (got == 0) break;
        done += got;
    }
    return done;
}

bool IsAtEndOfFile(CFile& stream) { return stream.GetPosition() == stream.GetLength(); }

void TruncateFileAtPosition(CFile& stream) { stream.SetLength(stream.GetPosition()); }

uint64_t GetBytesLeft(CFile& stream)
{
    const uint64_t position = stream.GetPosition();
    const uint64_t length = stream.GetLength();
    // Compared before subtracting, because the unsigned difference would wrap to a huge number for
    // a position past the end.
    return position < length ? length - position : 0;
}

void SkipSizedBlock(CFile& stream)
{
    const uint64_t start = stream.GetPosition();
    const uint32_t length = ReadRaw32(stream);
    // The target is computed in 64 bits from the saved start: a block at 100 with length 20 ends
    // at 124.
    stream.Seek(static_cast<int64_t>(start + 4 + length), SeekFrom::Begin);
}

uint16_t ReadBigEndianU16(CFile& stream) { return static_cast<uint16_t>(ReadBig<2>(stream)); }
int16_t ReadBigEndianI16(CFile& stream) { return static_cast<int16_t>(ReadBig<2>(stream)); }
uint32_t ReadBigEndianU24(CFile& stream) { return static_cast<uint32_t>(ReadBig<3>(stream)); }

int32_t ReadBigEndianI24(CFile& stream)
{
    uint32_t value = static_cast<uint32_t>(ReadBig<3>(stream));
    // Three bytes have no integer type of their own, so the sign bit is extended by hand: 0xFFFFFE
    // becomes 0xFFFFFFFE, which is -2, while 0x7FFFFF stays positive.
    if (value & 0x800000) value |= 0xFF000000u;
    return static_cast<int32_t>(value);
}

uint32_t ReadBigEndianU32(CFile& stream) { return static_cast<uint32_t>(ReadBig<4>(stream)); }
int32_t ReadBigEndianI32(CFile& stream) { return static_cast<int32_t>(ReadBig<4>(stream)); }
uint64_t ReadBigEndian64(CFile& stream) { return ReadBig<8>(stream); }

uint16_t ReadRawU16(CFile& stream) { return static_cast<uint16_t>(ReadLittle<2>(stream)); }
uint8_t ReadU8(CFile& stream)
{
    // Preset to 0 because ReadExact leaves the buffer untouched when no byte arrives.
    uint8_t byte = 0;
    ReadExact(stream, &byte, 1);
    return byte;
}

void WriteU8(CFile& stream, unsigned value)
{
    const uint8_t byte = static_cast<uint8_t>(value);
    stream.Write(&byte, 1);
}

uint32_t ReadRaw32(CFile& stream) { return static_cast<uint32_t>(ReadLittle<4>(stream)); }
int64_t ReadRawInt64(CFile& stream) { return static_cast<int64_t>(ReadLittle<8>(stream)); }
uint64_t ReadRawUInt64(CFile& stream) { return ReadLittle<8>(stream); }

void WriteBigEndianU16(CFile& stream, uint32_t value) { WriteBig<2>(stream, value); }
void WriteBigEndianU24(CFile& stream, uint32_t value) { WriteBig<3>(stream, value); }
// Only the low 24 bits are stored: -2 becomes FF FF FE, and ReadBigEndianI24 restores it. Values
// from -8388608 to 8388607 survive the trip.
void WriteBigEndianI24(CFile& stream, int32_t value) { WriteBig<3>(stream, static_cast<uint32_t>(value)); }
void WriteBigEndianU32(CFile& stream, uint32_t value) { WriteBig<4>(stream, value); }
void WriteBigEndianI32(CFile& stream, int32_t value) { WriteBig<4>(stream, static_cast<uint32_t>(value)); }
void WriteBigEndian64(CFile& stream, uint64_t value) { WriteBig<8>(stream, value); }

void WriteRawU16(CFile& stream, uint16_t value) { WriteLittle<2>(stream, value); }
void WriteRaw32(CFile& stream, uint32_t value) { WriteLittle<4>(stream, value); }
void WriteRawInt64(CFile& stream, int64_t value) { WriteLittle<8>(stream, static_cast<uint64_t>(value)); }
void WriteRawUInt64(CFile& stream, uint64_t value) { WriteLittle<8>(stream, value); }

void WriteZeroU32(CFile& stream)
{
    static const unsigned char zeros[4] = {};
    stream.Write(zeros, sizeof zeros);
}

void WriteZeroBytes(CFile& stream, uint64_t count)
{
    static const unsigned char zeros[8] = {};
    // For 19 bytes this makes two writes of 8 and then three of 1.
    for (; count >= 8; count -= 8)
        stream.Write(zeros, 8);
    for (; count > 0; --count)
        stream.Write(zeros, 1);
}

} // namespace talvorn
