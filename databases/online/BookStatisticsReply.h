#pragma once
// The online server's book statistics: one record in its wire form, and the
// whole reply to a position query (message 9933).
//
// Reply payload (little-endian): a record count n; when n is not 0, the
// position's record, whose name bytes are its book moves (one piece-indexed
// move byte each), then n - 1 records of the moves. A record is a sized block:
// record word, packed date (year << 9 | month << 5 | day), Black wins, draws,
// White wins, other results, rated White games, White rating sum (64-bit),
// rated Black games, Black rating sum (64-bit), a name length byte and the
// name bytes, each coded through the protocol's name-byte table.

#include "databases/books/BookStatistics.h"
#include "databases/online/SessionFailure.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class CFile;

struct CBookStatisticsReply {
    int32_t m_requestId = 0;
    CBookStatistics m_position;
    std::vector<CBookStatistics> m_moves;
};

// Reads one record and leaves the stream behind its block. Fields the block
// does not hold read as 0. False, with the stream unchanged, when the block
// announces more bytes than the stream holds.
bool ReadRemoteBookStatistics(CFile& stream, CBookStatistics& statistics);
// Writes a record (the inverse, for tools and tests).
void WriteRemoteBookStatistics(std::vector<uint8_t>& out, const CBookStatistics& statistics);

// Reads a position-query reply. Damaged when the count or a record reaches
// beyond the payload; BeyondBound when the count exceeds
// kMaxBookReplyRecords (nothing is read then).
PayloadStatus ReadBookStatisticsReply(const std::vector<uint8_t>& payload, int32_t requestId,
                                      CBookStatisticsReply& reply);

} // namespace talvorn
