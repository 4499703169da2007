// The engine library interface: the twelve functions every engine library
// exports with C linkage, and the two records that cross with them.
//
// Linux form of the records: every word is pointer-sized (intptr_t or a
// pointer), and a record's size word holds its sizeof. Texts whose function
// name ends in "W" are UTF-16 (char16_t), texts of "A" functions and all
// texts passed to the callbacks are UTF-8; every text ends with a zero
// character. Engine libraries are built with -fvisibility=hidden; only the
// exports below are visible, so several engine libraries built from one code
// base can be loaded into one process.
#pragma once

#include <cstddef>
#include <cstdint>

#define ENGINE_EXPORT __attribute__((visibility("default")))

extern "C" {

// Every callback gets EngineCallbacks::context back as its first argument.
// depth / selectiveDepth count plies from the searched position; nodes is the
// number of positions searched so far.
typedef void (*EngineDepthCallback)(void* context, int depth, int selectiveDepth, int64_t nodes);
// The root move now searched and its 1-based place in the root move list.
typedef void (*EngineCurrentMoveCallback)(void* context, const char* moveText, int moveNumber);
// The search result; ponderText is the expected reply or null.
typedef void (*EngineBestMoveCallback)(void* context, const char* bestText, const char* ponderText);
// A principal variation with its score in centipawns from the point of view of
// the side to move; pvIndex numbers the lines of a multi-line analysis from 1.
typedef void (*EnginePvScoreCallback)(void* context, int depth, int pvIndex, int centipawns, const char* pvText);
// A principal variation ending in mate: matePlies > 0 when the side to move
// mates, < 0 when it is mated.
typedef void (*EnginePvMateCallback)(void* context, int depth, int pvIndex, int matePlies, const char* pvText);
// Returns a block of at least byteCount bytes, or null when none is available.
typedef void* (*EngineAllocateCallback)(void* context, size_t byteCount);
// Releases a block obtained from the allocate callback.
typedef void (*EngineFreeCallback)(void* context, void* block);
// The search of a GoA call has begun.
typedef void (*EngineSearchStartedCallback)(void* context);

// Filled once by the host; the engine keeps the pointer until QuitEngine has
// returned.
struct EngineCallbacks {
    intptr_t size; // sizeof(EngineCallbacks)
    void* context;
    EngineDepthCallback depthCallback;
    EngineCurrentMoveCallback currentMoveCallback;
    EngineBestMoveCallback bestMoveCallback;
    EnginePvScoreCallback pvScoreCallback;
    EnginePvMateCallback pvMateCallback;
    EngineAllocateCallback allocateCallback;
    EngineFreeCallback freeCallback;
    EngineSearchStartedCallback searchStartedCallback;
};

// Filled by the host for each search; read by the engine during GoA only.
// Times are milliseconds; 0 means "none" unless said otherwise. The engines
// of this program read a negative time or depth as "answer at once"; hosts
// send a limit of nothing as the smallest one (1 ms, depth 1).
struct EngineGoParams {
    intptr_t moveTime;       // fixed time for this move
    intptr_t whiteTime;      // White's remaining clock time; 0 = no clock
    intptr_t blackTime;      // Black's remaining clock time; 0 = no clock
    intptr_t whiteIncrement; // White's increment per move
    intptr_t blackIncrement; // Black's increment per move
    intptr_t ponder;         // nonzero: search until PonderHit or StopEngine
    intptr_t infinite;       // nonzero: search until StopEngine
    intptr_t depth;          // depth limit in plies; 0 = none
    intptr_t movesToGo;      // moves until the next time control; 0 = rest of game
    intptr_t nodes;          // node limit: positions to search at most; 0 = none
    const char* searchMoves; // blank-separated root moves to search; null = all
};

ENGINE_EXPORT void GetEngineDataW(char16_t* name, int nameLength, char16_t* author, int authorLength);
ENGINE_EXPORT void SetEngineStateA(EngineCallbacks* callbacks);
ENGINE_EXPORT int IsReady(void);
ENGINE_EXPORT void NewGame(void);
ENGINE_EXPORT void SetStartPositionA(const char* moves);
ENGINE_EXPORT void SetPositionA(const char* position, const char* moves);
ENGINE_EXPORT int GoA(const EngineGoParams* params);
ENGINE_EXPORT void StopEngine(void);
ENGINE_EXPORT void PonderHit(void);
ENGINE_EXPORT void QuitEngine(void);
ENGINE_EXPORT int DescribeOptionW(int index, char16_t* buffer, int bufferLength, int* neededLength);
ENGINE_EXPORT int SetOptionW(const char16_t* name, const char16_t* value);

// Pointer types of the exports, for hosts that bind them with dlsym.
typedef void (*GetEngineDataWFunction)(char16_t*, int, char16_t*, int);
typedef void (*SetEngineStateAFunction)(EngineCallbacks*);
typedef int (*IsReadyFunction)(void);
typedef void (*NewGameFunction)(void);
typedef void (*SetStartPositionAFunction)(const char*);
typedef void (*SetPositionAFunction)(const char*, const char*);
typedef int (*GoAFunction)(const EngineGoParams*);
typedef void (*StopEngineFunction)(void);
typedef void (*PonderHitFunction)(void);
typedef void (*QuitEngineFunction)(void);
typedef int (*DescribeOptionWFunction)(int, char16_t*, int, int*);
typedef int (*SetOptionWFunction)(const char16_t*, const char16_t*);

} // extern "C"

// The names a host resolves, in the order of the table above.
inline constexpr const char* kEngineExportNames[12] = {
    "GetEngineDataW", "SetEngineStateA", "IsReady",    "NewGame",         "SetStartPositionA", "SetPositionA", "GoA",
    "StopEngine",     "PonderHit",       "QuitEngine", "DescribeOptionW", "SetOptionW"};

static_assert(sizeof(EngineCallbacks) == 10 * sizeof(void*), "ten pointer-sized words");
static_assert(sizeof(EngineGoParams) == 11 * sizeof(void*), "eleven pointer-sized words");
