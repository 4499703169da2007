/*
 * Lays out the binary records exchanged with the host, and the codes that accompany reports.
 * EngThinkRecord carries a position, the moves and the search limits; the others carry search
 * results and settings. Gaps are spelled out as fields, and the static_asserts stop the build when
 * a size or a checked offset moves, so a member can't be inserted or resized without breaking the
 * layout.
 */
#pragma once
// The records of the older host interface: little-endian, each starting with
// its size and four host words. Pointer-free records keep their exact offsets.

#include <cstddef>
#include <cstdint>

namespace skarrow {

// Squares count up the files: e2 is 4 * 8 + 1 = 33 and e4 is 4 * 8 + 3 = 35.
struct EngMove {
    uint8_t from; // host square, file * 8 + rank
    uint8_t to;
    uint8_t zero;
    uint8_t promotion; // host piece code, 0 none
};
static_assert(sizeof(EngMove) == 4);

// Takes 20 bytes, so the first field of each record lies at offset 20. size holds the byte size of
// the whole record, header included.
struct EngHeader {
    uint32_t size;
    uint32_t host[4];
};

// Fields such as host2144 carry their own byte offset in the name, which helps when checking the
// layout by hand.
struct EngThinkRecord {
    EngHeader header;
    uint32_t unused;
    uint8_t board[64];     // host piece codes, host square order
    uint8_t startFlag;     // 1: standard start position
    uint8_t side;          // 0 White, 1 Black
    uint8_t enPassantFile; // file plus one, 0 none
    uint8_t castling;      // host bits
    // Fixed room for 512 moves: 92 + 512 * 4 = 2140, the offset of moveCount, which must not
    // exceed 512.
    EngMove moves[512];
    uint16_t moveCount;
    uint16_t multiPv;
    uint16_t host2144;
    uint16_t searchMode; // 1 timed, 2 fixed depth, 3 depth as limit without time, 4 infinite
    uint32_t seconds;
    uint32_t increment;
    uint32_t host2156;
    uint16_t movesToGo; // 32767: the rest of the game
    uint16_t host2162;
    uint16_t depth;
    uint16_t goKind; // 1 normal, 2 ponder, 3 infinite
    uint32_t host2168;
    // Fills the record from offset 2172 up to its full 2192 bytes.
    uint8_t reserved[20];
};
static_assert(sizeof(EngThinkRecord) == 2192);
static_assert(offsetof(EngThinkRecord, board) == 24 && offsetof(EngThinkRecord, startFlag) == 88);
static_assert(offsetof(EngThinkRecord, moves) == 92 && offsetof(EngThinkRecord, moveCount) == 2140);
static_assert(offsetof(EngThinkRecord, searchMode) == 2146 && offsetof(EngThinkRecord, seconds) == 2148);
static_assert(offsetof(EngThinkRecord, movesToGo) == 2160 && offsetof(EngThinkRecord, depth) == 2164);
static_assert(offsetof(EngThinkRecord, goKind) == 2166 && offsetof(EngThinkRecord, host2168) == 2168);

// Presence bits of EngPvRecord::presence.
constexpr uint32_t kPvPresent = 0x1;
constexpr uint32_t kLinesPresent = 0x2;
constexpr uint32_t kScorePresent = 0x10;
constexpr uint32_t kCurrentMovePresent = 0x100;
constexpr uint32_t kMoveNumberPresent = 0x200;
constexpr uint32_t kRootCountPresent = 0x400;
constexpr uint32_t kDepthPresent = 0x1000;
constexpr uint32_t kSelectiveDepthPresent = 0x2000;
constexpr uint32_t kTimePresent = 0x10000;
constexpr uint32_t kLineTimesPresent = 0x20000;
constexpr uint32_t kNodesPresent = 0x100000;
constexpr uint32_t kRatePresent = 0x800000;
constexpr uint32_t kKindOneMessage = 0x1000000;

// Holds one principal variation, up to 64 ranked lines of at most 32 moves, and up to 128 single
// moves with scores. Arrays that share a prefix are parallel: index i of lineMoves, lineScore,
// lineKind and lineSeconds describes the same line.
struct EngPvRecord {
    EngHeader header;
    // Tells the reader which fields are valid; others may still hold values from an earlier report
    // when the record is reused.
    uint32_t presence;
    uint8_t unused[64];
    uint16_t zero;
    uint16_t pvCount;
    EngMove pv[32];
    uint32_t seconds;
    uint16_t pad224;
    uint16_t lineCount;
    uint16_t lineMoveCount[64];
    EngMove lineMoves[64][32];
    int16_t lineScore[64];
    uint16_t lineKind[64];
    uint32_t lineSeconds[64];
    uint16_t pad9060;
    uint16_t singleCount;
    EngMove singleMoves[128];
    int16_t singleScore[128];
    uint16_t singleKind[128];
    int16_t score;
    uint16_t scoreKind; // 1 centipawns, 2 mate in moves
    uint16_t depth;
    uint16_t selectiveDepth;
    uint16_t moveNumber;
    uint16_t rootMoveCount;
    EngMove currentMove;
    // The count is nodesHigh * 2^32 + nodesLow: 5,000,000,000 nodes are stored as high 1 and low
    // 705,032,704.
    uint32_t nodesLow;
    uint32_t nodesHigh;
    uint32_t zero2;
    uint32_t nodesPerSecond;
};
static_assert(sizeof(EngPvRecord) == 10120);
static_assert(offsetof(EngPvRecord, presence) == 20 && offsetof(EngPvRecord, pvCount) == 90);
static_assert(offsetof(EngPvRecord, pv) == 92 && offsetof(EngPvRecord, seconds) == 220);
static_assert(offsetof(EngPvRecord, lineCount) == 226 && offsetof(EngPvRecord, lineMoves) == 356);
static_assert(offsetof(EngPvRecord, lineScore) == 8548 && offsetof(EngPvRecord, lineKind) == 8676);
static_assert(offsetof(EngPvRecord, lineSeconds) == 8804 && offsetof(EngPvRecord, singleCount) == 9062);
static_assert(offsetof(EngPvRecord, singleMoves) == 9064 && offsetof(EngPvRecord, singleScore) == 9576);
static_assert(offsetof(EngPvRecord, singleKind) == 9832 && offsetof(EngPvRecord, score) == 10088);
static_assert(offsetof(EngPvRecord, currentMove) == 10100 && offsetof(EngPvRecord, nodesLow) == 10104);
static_assert(offsetof(EngPvRecord, nodesPerSecond) == 10116);

struct EngCurrentMoveRecord {
    EngHeader header;
    uint16_t moveNumber; // 1-based
    uint16_t rootMoveCount;
    EngMove move;
};
static_assert(sizeof(EngCurrentMoveRecord) == 28 && offsetof(EngCurrentMoveRecord, move) == 24);

struct EngDepthRecord {
    EngHeader header;
    uint16_t depth;
    uint16_t selectiveDepth;
};
static_assert(sizeof(EngDepthRecord) == 24 && offsetof(EngDepthRecord, selectiveDepth) == 22);

struct EngNodesRecord {
    EngHeader header;
    // Two halves keep the count at offset 20; a single uint64_t would need 8-byte alignment on
    // common platforms and move to offset 24.
    uint32_t nodesLow;
    uint32_t nodesHigh;
    uint32_t zero;
};
static_assert(sizeof(EngNodesRecord) == 32 && offsetof(EngNodesRecord, zero) == 28);

struct EngMemoryRecord {
    EngHeader header;
    uint32_t kilobytes;
    uint32_t pad;
};
static_assert(sizeof(EngMemoryRecord) == 28 && offsetof(EngMemoryRecord, kilobytes) == 20);

// Report codes handed to the report sink.
constexpr int kReportPv = 340;
// The sink receives just a code and an untyped address, so the code has to tell it which record to
// read.
constexpr int kReportSearchStart = 341;
constexpr int kReportCurrentMove = 342;
constexpr int kReportNodes = 343;
constexpr int kReportDepth = 344;

} // namespace skarrow
