#pragma once
// Moving, replacing and deleting byte ranges inside a file, in place. Ranges
// that lie outside the file are refused with CInvalidArgException before
// anything is changed; errors of the file pass as CFileException.

#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace talvorn {

struct FileByteRange {
    uint64_t m_offset = 0;
    uint64_t m_length = 0;

    bool operator==(const FileByteRange&) const = default;
};

// Replaces the oldLength bytes at offset by newLength bytes, moving the rest
// of the file up or down; newBytes (newLength bytes) are written at the offset
// when given. The old range must lie within the file.
void ReplaceFileRange(CFile& file, uint64_t offset, uint64_t oldLength, uint64_t newLength, const void* newBytes,
                      size_t chunkSize);

// Copies count bytes from source to a destination at or above it, last chunk
// first, so overlapping ranges move correctly. The count is cut to the bytes
// that exist after the source; the source must lie within the file.
void MoveFileBytesUp(CFile& file, uint64_t source, uint64_t destination, uint64_t count, size_t chunkSize);
// The same towards a destination at or below the source, first chunk first.
void MoveFileBytesDown(CFile& file, uint64_t source, uint64_t destination, uint64_t count, size_t chunkSize);

// Removes all the ranges in one pass and shortens the file. The ranges must
// be sorted by offset, must not overlap and must start within the file; a
// range running past the end removes up to the end.
void DeleteFileRanges(CFile& file, std::span<const FileByteRange> ranges);

// Merges each range into the last kept one when it begins exactly where that
// one ends.
void MergeAdjacentRanges(std::vector<FileByteRange>& ranges);

} // namespace talvorn
