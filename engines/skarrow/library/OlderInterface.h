#pragma once
// The older host interface of the engine library: Eng1 to Eng16, Eng19,
// Eng26, the report sink Func3 and the record converters Func21 to Func26,
// with C linkage. The common interface adapter is built on it.

#include "engines/common/EngineInterface.h"
#include "engines/skarrow/Records.h"

#include <cstdint>

namespace skarrow {

// An option of the older interface; pointer-sized words (the record holds a
// pointer), its size word is its sizeof.
struct EngOption {
    intptr_t size;
    intptr_t changed;
    intptr_t kind; // 1 check, 2 spin, 3 or more: value in a buffer
    intptr_t nameLength;
    const char* name;
    intptr_t valueSize;
    intptr_t defaultValue;
    intptr_t value; // kinds of 3 or more: pointer to the value buffer
    intptr_t minimum;
    intptr_t maximum;
};
static_assert(sizeof(EngOption) == 10 * sizeof(void*));

struct EngOptionTable {
    intptr_t size;
    intptr_t zero;
    intptr_t header[3]; // words 2 to 4 of the registered EngPvRecord
    intptr_t count;
    EngOption* options;
};
static_assert(sizeof(EngOptionTable) == 7 * sizeof(void*));

// The older message form read by the converters.
struct EngMessage {
    EngHeader header;
    int32_t kind;
    int16_t score;
    int16_t moveCount;
    uint16_t moves[32];
    int32_t time;
    int16_t depth;
    int16_t selectiveDepth;
    int16_t moveNumber;
    int16_t rootMoveCount;
    uint16_t currentMove;
    int16_t nodesPerSecond;
    int32_t word108;
    int32_t nodesLow;
    int32_t nodesHigh;
};
static_assert(offsetof(EngMessage, kind) == 20 && offsetof(EngMessage, moves) == 28);
static_assert(offsetof(EngMessage, time) == 92 && offsetof(EngMessage, currentMove) == 104);
static_assert(offsetof(EngMessage, word108) == 108 && offsetof(EngMessage, nodesHigh) == 116);

struct EngPositionMessage {
    EngHeader header;
    uint32_t pad20;
    uint16_t multiPv;
    uint16_t host26;
    uint8_t board[64]; // rank-major, message piece codes
    uint8_t startFlag;
    uint8_t whiteToMove;
    uint8_t enPassant; // rank-major target square, 0 none
    uint8_t castling;  // 1 White short, 2 White long, 4 Black short, 8 Black long
    uint16_t moves[512];
    uint16_t moveCount;
    uint16_t mode;
    uint32_t seconds;
    uint32_t increment;
    uint32_t host1132;
    uint16_t movesToGo;
    uint16_t host1138;
    uint16_t depth;
    uint16_t ponder;
    uint32_t host1144;
};
static_assert(sizeof(EngPositionMessage) == 1148);
static_assert(offsetof(EngPositionMessage, board) == 28 && offsetof(EngPositionMessage, moves) == 96);
static_assert(offsetof(EngPositionMessage, moveCount) == 1120 && offsetof(EngPositionMessage, seconds) == 1124);
static_assert(offsetof(EngPositionMessage, movesToGo) == 1136 && offsetof(EngPositionMessage, ponder) == 1142);

// Where the engine's allocations go: the host's callbacks once the common
// interface received them, else malloc.
void SetHostMemory(void* context, EngineAllocateCallback allocate, EngineFreeCallback release);

struct ThinkClock;
// Eng9 with the time of the think given in milliseconds (the common
// interface's); Eng9 itself takes the record's whole seconds.
void ThinkWithClock(EngThinkRecord* think, const ThinkClock& clock);

} // namespace skarrow

extern "C" {
ENGINE_EXPORT int Eng1(skarrow::EngPvRecord* pv, skarrow::EngCurrentMoveRecord* currentMove,
                       skarrow::EngDepthRecord* depth, skarrow::EngNodesRecord* nodes, skarrow::EngMemoryRecord* memory,
                       unsigned hashKilobytes);
ENGINE_EXPORT void Eng2(void);
ENGINE_EXPORT void Eng3(void);
ENGINE_EXPORT int Eng4(void);
ENGINE_EXPORT int Eng5(void);
ENGINE_EXPORT const char* Eng6(void);
ENGINE_EXPORT const char* Eng7(void);
ENGINE_EXPORT int Eng8(void);
ENGINE_EXPORT void Eng9(skarrow::EngThinkRecord* think);
ENGINE_EXPORT int Eng10(void);
ENGINE_EXPORT int Eng11(int value);
ENGINE_EXPORT int Eng12(void);
ENGINE_EXPORT skarrow::EngOptionTable* Eng13(void);
ENGINE_EXPORT void Eng14(const skarrow::EngOptionTable* table);
ENGINE_EXPORT void Eng15(void);
ENGINE_EXPORT int Eng16(unsigned kilobytes);
ENGINE_EXPORT void* Eng19(int kind);
ENGINE_EXPORT const char* Eng26(void);
ENGINE_EXPORT void Func3(int code, intptr_t word1, intptr_t word2, void* record);
ENGINE_EXPORT void Func21(skarrow::EngPositionMessage* message, const skarrow::EngThinkRecord* think);
ENGINE_EXPORT void Func22(skarrow::EngPvRecord* record, const skarrow::EngMessage* message);
ENGINE_EXPORT void Func23(skarrow::EngCurrentMoveRecord* record, const skarrow::EngMessage* message);
ENGINE_EXPORT void Func24(skarrow::EngDepthRecord* record, const skarrow::EngMessage* message);
ENGINE_EXPORT void Func25(skarrow::EngNodesRecord* record, const skarrow::EngMessage* message);
ENGINE_EXPORT void Func26(skarrow::EngHeader* record, const skarrow::EngMessage* message);
}
