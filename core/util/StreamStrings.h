#pragma once
// Strings in binary records: UTF-16 text in memory, stored as the bytes of a
// code page with a one- or two-byte length, a fixed length or no length.
// Reads never fail at the end of the data; every count read from the stream is
// bounded by the bytes left in it, so a damaged length cannot make a huge
// allocation. A failed text conversion raises the conversion's exception.

#include "platform/File.h"

#include <cstddef>
#include <string>

namespace talvorn {

// Code page numbers are those of core/util/CodePage.h: 0 is the system ANSI
// code page, 65001 UTF-8.

// The longest byte string each length field can carry (it counts the
// terminating zero byte too).
constexpr size_t MaxByteLengthStringBytes = 254;
constexpr size_t MaxWordLengthStringBytes = 65534;

// Unsigned 16-bit length (machine order) counting the bytes that follow with
// the terminating zero, the converted bytes and a zero byte. A text whose
// bytes exceed 65,534 is cut at a character boundary.
void WriteWordLengthString(CFile& stream, const std::wstring& text, unsigned codePage);
// Reads that form; the text ends at the first zero byte. The count is bounded
// by the bytes left in the stream.
void ReadWordLengthString(CFile& stream, std::wstring& text, unsigned codePage);
std::wstring ReadWordLengthString(CFile& stream, unsigned codePage);

// One length byte, then the bytes in the system ANSI code page and a zero
// byte. A text whose bytes exceed 254 is cut at a character boundary.
void WriteByteLengthString(CFile& stream, const std::wstring& text);
void ReadByteLengthString(CFile& stream, std::wstring& text);
std::wstring ReadByteLengthString(CFile& stream);

// Reads count bytes (fewer at the end of the data) and converts them; the
// text ends at the first zero byte.
void ReadFixedLengthString(CFile& stream, std::wstring& text, size_t count, unsigned codePage);
// The converted bytes alone: no length, no terminating zero.
void WriteStringBytes(CFile& stream, const std::wstring& text, unsigned codePage);

// The converted bytes of text, cut at a character boundary so that they fit
// in maxBytes.
std::string ConvertWithinLimit(const std::wstring& text, unsigned codePage, size_t maxBytes);

} // namespace talvorn
