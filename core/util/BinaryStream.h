#pragma once
// Reading and writing binary records over a file object: exact reads,
// integers in big-endian or machine (little-endian) order and zero fill
// (length-prefixed strings are in StreamStrings.h).
//
// Reads never fail at the end of the data: ReadExact returns a short count and
// every integer or string read fills the bytes that did not arrive with zeros.
// Errors of the file object (a failed write or seek) pass through as
// CFileException.

#include "platform/File.h"

#include <cstddef>
#include <cstdint>

namespace talvorn {

// Reads until count bytes have arrived or a read returns 0; returns the number
// of bytes read.
size_t ReadExact(CFile& stream, void* buffer, size_t count);
bool IsAtEndOfFile(CFile& stream);
// Sets the length of the stream to its current position.
void TruncateFileAtPosition(CFile& stream);
// Bytes between the current position and the end (0 when past the end).
uint64_t GetBytesLeft(CFile& stream);
// Reads a 4-byte block length L (machine order) at position p and seeks to
// p + 4 + L.
void SkipSizedBlock(CFile& stream);

// One byte; 0 when the data has ended.
uint8_t ReadU8(CFile& stream);
// The low 8 bits of the value.
void WriteU8(CFile& stream, unsigned value);

uint16_t ReadBigEndianU16(CFile& stream);
int16_t ReadBigEndianI16(CFile& stream);
uint32_t ReadBigEndianU24(CFile& stream);
int32_t ReadBigEndianI24(CFile& stream);
uint32_t ReadBigEndianU32(CFile& stream);
int32_t ReadBigEndianI32(CFile& stream);
uint64_t ReadBigEndian64(CFile& stream);

uint16_t ReadRawU16(CFile& stream);
uint32_t ReadRaw32(CFile& stream);
int64_t ReadRawInt64(CFile& stream);
uint64_t ReadRawUInt64(CFile& stream);

// Each write is one write call of the stream; the value is cut to the width.
void WriteBigEndianU16(CFile& stream, uint32_t value);
void WriteBigEndianU24(CFile& stream, uint32_t value);
void WriteBigEndianI24(CFile& stream, int32_t value);
void WriteBigEndianU32(CFile& stream, uint32_t value);
void WriteBigEndianI32(CFile& stream, int32_t value);
void WriteBigEndian64(CFile& stream, uint64_t value);

void WriteRawU16(CFile& stream, uint16_t value);
void WriteRaw32(CFile& stream, uint32_t value);
void WriteRawInt64(CFile& stream, int64_t value);
void WriteRawUInt64(CFile& stream, uint64_t value);

void WriteZeroU32(CFile& stream);
// Writes count zero bytes: pieces of 8 while at least 8 remain, then single bytes.
void WriteZeroBytes(CFile& stream, uint64_t count);

} // namespace talvorn
