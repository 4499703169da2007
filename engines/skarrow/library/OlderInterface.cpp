/*
 * Runs the engine's life from start to release behind the numbered Eng functions, and converts
 * between the host's records and an older message form. Eng1 has to succeed first: it prepares the
 * memory, points the report records at the host's and routes reports to Func3, until Eng2 undoes
 * this. Searches go through ThinkWithClock, which puts the option table in force before each one.
 * The Func conversions work on their arguments alone and change no engine state.
 */
#include "engines/skarrow/library/OlderInterface.h"

#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/TranspositionTable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace skarrow {

namespace {

HostMemory g_hostMemory = MallocMemory();
std::atomic<int> g_initialised{0};
std::atomic<bool> g_thinking{false};
bool g_optionsChanged = false;
// Spares a second wipe when Eng15 is called twice in a row; a think lowers it because a search
// fills the tables again.
bool g_hashCleared = false;
EngPvRecord* g_hostPv = nullptr;
EngMemoryRecord* g_hostMemoryRecord = nullptr;

// The option table: two offered options and an uncounted third record.
EngOption g_options[3] = {
    {sizeof(EngOption), 0, 1, 17, "Futility cutoffs", 4, 1, 1, 0, 1},
    {sizeof(EngOption), 0, 2, 15, "Contempt value", 4, 0, 0, -200, 200},
    {sizeof(EngOption), 0, 2, 15, "Use processors", 4, 1, 1, 1, 1},
};
// The count of 2 keeps the third record out of the loops in Eng14 and out of reach of SetOptionW.
EngOptionTable g_optionTable = {sizeof(EngOptionTable), 0, {0, 0, 0}, 2, g_options};

void ReportToFunc3(int code, void* record) { Func3(code, 0, 0, record); }

void PutOptionsInForce()
{
    EngineOptions& options = g_search.options;
    options.futility = static_cast<int>(g_options[0].value);
    options.futilityChanged = g_options[0].changed != 0;
    options.contempt = static_cast<int>(g_options[1].value);
    options.contemptChanged = g_options[1].changed != 0;
    ApplyOptionValues();
}

// Older 16-bit move (rank-major squares, promotion bits) to an EngMove.
EngMove FromOlderMove(uint16_t move)
{
    // Swaps rank-major for file-major: e2 is 12, and (12 % 8) * 8 + 12 / 8 = 33.
    EngMove result{};
    const int from = move & 63;
    const int to = (move >> 6) & 63;
    result.from = static_cast<uint8_t>((from % 8) * 8 + from / 8);
    result.to = static_cast<uint8_t>((to % 8) * 8 + to / 8);
    // The flag is needed because promotion bits 00 mean a queen and not the absence of a
    // promotion.
    if (move & 0x4000) {
        static constexpr uint8_t kPromotion[4] = {2, 5, 4, 3};
        result.promotion = kPromotion[(move >> 12) & 3];
    }
    return result;
}

// Inverse of FromOlderMove; the square swap undoes itself. Promotion codes outside 2 to 5 set no
// bits, while a knight, 3, becomes bits 3.
uint16_t ToOlderMove(const EngMove& move)
{
    const int from = (move.from % 8) * 8 + move.from / 8;
    const int to = (move.to % 8) * 8 + move.to / 8;
    uint16_t result = static_cast<uint16_t>((from & 63) | ((to & 63) << 6));
    static constexpr int kBits[8] = {-1, -1, 0, 3, 2, 1, -1, -1};
    if (move.promotion < 8 && kBits[move.promotion] >= 0)
        result = static_cast<uint16_t>(result | 0x4000 | (kBits[move.promotion] << 12));
    return result;
}

} // namespace

void SetHostMemory(void* context, EngineAllocateCallback allocate, EngineFreeCallback release)
{
    // Taken only as a pair: memory from one allocator must not go to the release function of
    // another.
    if (allocate && release)
        g_hostMemory = HostMemory{context, allocate, release};
    else
        g_hostMemory = MallocMemory();
}

void ThinkWithClock(EngThinkRecord* think, const ThinkClock& clock)
{
    // Does nothing before Eng1 has succeeded. The options go into force before RunThink so that
    // this search already uses them.
    if (!g_initialised || !think || !EnginePrepared()) return;
    g_hashCleared = false;
    g_thinking = true;
    PutOptionsInForce();
    RunThink(*think, clock);
    g_thinking = false;
}

} // namespace skarrow

using namespace skarrow;

extern "C" {

// Returns 0 when ready, 1 when the engine is already started or thinking and 2 when memory fails.
int Eng1(EngPvRecord* pv, EngCurrentMoveRecord* currentMove, EngDepthRecord* depth, EngNodesRecord* nodes,
         EngMemoryRecord* memory, unsigned hashKilobytes)
{
    if (g_thinking || g_hostPv) return 1;
    int expected = 0;
    if (!g_initialised.compare_exchange_strong(expected, 1)) return 1;
    if (!PrepareEngine(g_hostMemory, hashKilobytes)) {
        // Whatever was allocated is released and the flag lowered, so the host may try again.
        FreeEngineMemory();
        g_initialised = 0;
        return 2;
    }
    g_hostPv = pv;
    g_hostMemoryRecord = memory;
    // The engine's own records come first as a fallback; each record the host passes then replaces
    // its counterpart.
    UseOwnReportRecords();
    if (pv) g_records.pv = pv;
    if (currentMove) g_records.currentMove = currentMove;
    if (depth) g_records.depth = depth;
    if (nodes) g_records.nodes = nodes;
    g_reportSink = &ReportToFunc3;
    // Tells what was really allocated, which may be less than asked: 8192 buckets of 48 bytes add
    // 384 kilobytes.
    if (memory)
        memory->kilobytes = static_cast<uint32_t>(((g_hash.pawnCount + 16) * 32 + g_hash.bucketCount * 48) / 1024);
    for (EngOption& option : g_options) {
        option.value = option.defaultValue;
        option.changed = 0;
    }
    g_search.defaultsInForce = false;
    PutOptionsInForce();
    (void)std::thread::hardware_concurrency(); // one processor is used whatever the answer
    return 0;
}

// Call with no think running, since it frees the engine's memory. g_hostPv must become null or
// Eng1 would refuse to start again, and g_initialised falls last, which keeps a new start out
// until the rest is undone.
void Eng2(void)
{
    if (!g_initialised) return;
    FreeEngineMemory();
    g_hostPv = nullptr;
    g_hostMemoryRecord = nullptr;
    g_records = ReportRecords{};
    g_reportSink = nullptr;
    g_initialised = 0;
}

void Eng3(void) { g_abortSearch = true; }

int Eng4(void) { return g_thinking ? 1 : 0; }

int Eng5(void) { return g_initialised.load(); }

const char* Eng6(void) { return "The Talvorn developers"; }

const char* Eng7(void) { return "Skarrow 23.0"; }

int Eng8(void) { return 2400; }

void Eng9(EngThinkRecord* think)
{
    if (think) ThinkWithClock(think, RecordClock(*think));
}

int Eng10(void)
{
    MarkPonderHit();
    return 1;
}

int Eng11(int value) { return value; }

int Eng12(void) { return 0x2070; }

// Returns the live table, so a caller's writes reach g_options directly. Host words 1 to 3 of the
// pv header are copied into it; word 0 is left out.
EngOptionTable* Eng13(void)
{
    if (g_hostPv)
        for (int i = 0; i < 3; ++i)
            g_optionTable.header[i] = g_hostPv->header.host[i + 1];
    return &g_optionTable;
}

void Eng14(const EngOptionTable* table)
{
    if (!table) {
        g_optionsChanged = false;
        return;
    }
    const intptr_t count = table->count < g_optionTable.count ? table->count : g_optionTable.count;
    for (intptr_t i = 0; i < count && table->options; ++i) {
        const EngOption& given = table->options[i];
        EngOption& own = g_options[i];
        if (given.kind != own.kind) continue;
        own.changed = given.changed;
        // Kinds below 3 keep the value in the field itself; the others keep an address, and
        // valueSize bytes are copied between the two places.
        if (own.kind < 3)
            own.value = given.value;
        else if (given.value && own.value)
            std::memcpy(reinterpret_cast<void*>(own.value), reinterpret_cast<const void*>(given.value),
                        static_cast<size_t>(own.valueSize));
    }
    g_optionsChanged = false;
    // The given marks are overridden here: a contempt of 50 against a default of 0 counts as
    // changed, and setting it back to 0 unmarks it.
    for (intptr_t i = 0; i < g_optionTable.count; ++i) {
        EngOption& own = g_options[i];
        own.changed = own.kind < 3 && own.value != own.defaultValue ? 1 : 0;
        if (own.changed) g_optionsChanged = true;
    }
}

void Eng15(void)
{
    if (g_hashCleared) return;
    ResetHashTables();
    g_hashCleared = true;
}

// Not during a think, as the tables are freed and built anew. A result of 0 leaves the engine with
// no tables.
int Eng16(unsigned kilobytes) { return ResizeHashTables(g_hostMemory, kilobytes) ? 1 : 0; }

void* Eng19(int kind)
{
    (void)kind;
    return nullptr;
}

const char* Eng26(void) { return "Skarrow 23.0, a chess engine of the Talvorn program."; }

void Func21(EngPositionMessage* message, const EngThinkRecord* think)
{
    if (!message || !think) return;
    message->startFlag = think->startFlag;
    // The flag alone describes the usual start, so the board fields of the message are then left
    // as they were.
    if (think->startFlag == 0) {
        static constexpr uint8_t kMessageCode[16] = {0, 6, 5, 2, 3, 4, 1, 0, 0, 14, 13, 10, 11, 12, 9, 0};
        for (int square = 0; square < 64; ++square) {
            const int hostSquare = (square % 8) * 8 + square / 8;
            message->board[square] = kMessageCode[think->board[hostSquare] & 15];
        }
        const bool white = think->side == 0;
        message->whiteToMove = white ? 1 : 0;
        const int file = think->enPassantFile;
        // Gives the target square in rank-major order: file 5 is 44 (e6) with White to move and 20
        // (e3) with Black. Other files mean none.
        message->enPassant = static_cast<uint8_t>(file >= 1 && file <= 8 ? (white ? file - 1 + 40 : file - 1 + 16) : 0);
        const int castling = think->castling;
        // Swaps the two bits of each side, as the message puts the king side first: 2 becomes 1
        // and 8 becomes 4.
        message->castling = static_cast<uint8_t>(((castling & 2) ? 1 : 0) | ((castling & 1) ? 2 : 0) |
                                                 ((castling & 8) ? 4 : 0) | ((castling & 4) ? 8 : 0));
    }
    const int count = think->moveCount < 512 ? think->moveCount : 512;
    for (int i = 0; i < count; ++i)
        message->moves[i] = ToOlderMove(think->moves[i]);
    message->moveCount = static_cast<uint16_t>(count);
    message->multiPv = think->multiPv;
    message->host26 = think->host2144;
    // Clock searches are 2 without a moves-to-go count and 3 with one; depth and node searches
    // share 1.
    message->mode = static_cast<uint16_t>(think->searchMode == 1 ? (think->movesToGo == 32767 ? 2 : 3)
                                              : (think->searchMode == 2 || think->searchMode == 3) ? 1
                                                                                                   : 4);
    message->seconds = think->seconds;
    message->increment = think->increment;
    message->host1132 = think->host2156;
    message->movesToGo = think->movesToGo;
    message->host1138 = think->host2162;
    message->depth = think->depth;
    message->ponder = think->goKind == 2 ? 1 : 0;
    message->host1144 = think->host2168;
    message->header.size = sizeof(EngPositionMessage);
}

void Func22(EngPvRecord* record, const EngMessage* message)
{
    if (!record || !message) return;
    // A reader must go by these bits, since fields of absent items keep the values of an earlier
    // message.
    record->presence = 0;
    switch (message->kind) {
    case 1: record->presence = kKindOneMessage; break;
    case 2:
    case 3: {
        if (message->moveCount < 1) break;
        record->presence = 0x10011;
        const int count = message->moveCount < 32 ? message->moveCount : 32;
        record->pvCount = static_cast<uint16_t>(count);
        for (int i = 0; i < count; ++i)
            record->pv[i] = FromOlderMove(message->moves[i]);
        const int score = message->score;
        const int magnitude = score < 0 ? -score : score;
        // From 29300 on the score is a mate, counted down from 30000 in half-moves and turned into
        // moves: 29995 gives (30001 - 29995) / 2 = 3 and -29994 gives -3. At 30000 or beyond the
        // result is 0.
        if (magnitude < 29300) {
            record->scoreKind = 1;
            record->score = static_cast<int16_t>(score);
        } else {
            record->scoreKind = 2;
            record->score = static_cast<int16_t>(magnitude >= 30000 ? 0
                                                     : score > 0    ? (30001 - score) / 2
                                                                    : -((score + 30000) / 2));
        }
        record->seconds = static_cast<uint32_t>(message->time);
        record->lineCount = 0;
        record->singleCount = 0;
        break;
    }
    case 4:
        record->depth = 0;
        record->selectiveDepth = 0;
        if (message->depth > 0) {
            record->presence |= kDepthPresent;
            record->depth = static_cast<uint16_t>(message->depth);
            if (message->selectiveDepth > 0) {
                record->presence |= kSelectiveDepthPresent;
                record->selectiveDepth = static_cast<uint16_t>(message->selectiveDepth);
            }
        }
        break;
    case 5:
        if (message->currentMove) {
            record->presence |= kCurrentMovePresent;
            record->currentMove = FromOlderMove(message->currentMove);
            if (message->moveNumber > 0) {
                record->presence |= kMoveNumberPresent;
                record->moveNumber = static_cast<uint16_t>(message->moveNumber);
                if (message->rootMoveCount > 0) {
                    record->presence |= kRootCountPresent;
                    record->rootMoveCount = static_cast<uint16_t>(message->rootMoveCount);
                }
            }
        }
        break;
    case 6: {
        const int64_t nodes =
            (static_cast<int64_t>(message->nodesHigh) << 32) | static_cast<uint32_t>(message->nodesLow);
        if (nodes > 0) {
            record->presence |= kNodesPresent;
            record->nodesLow = static_cast<uint32_t>(message->nodesLow);
            record->nodesHigh = static_cast<uint32_t>(message->nodesHigh);
            if (message->nodesPerSecond > 0) {
                record->presence |= kRatePresent;
                record->nodesPerSecond = static_cast<uint32_t>(message->nodesPerSecond);
            }
        }
        break;
    }
    default: break;
    }
}

// Unlike kind 5 in Func22, this copies the three fields without presence bits, so zeros pass
// through.
void Func23(EngCurrentMoveRecord* record, const EngMessage* message)
{
    if (!record || !message) return;
    record->move = FromOlderMove(message->currentMove);
    record->moveNumber = static_cast<uint16_t>(message->moveNumber);
    record->rootMoveCount = static_cast<uint16_t>(message->rootMoveCount);
}

void Func24(EngDepthRecord* record, const EngMessage* message)
{
    if (!record || !message) return;
    record->depth = static_cast<uint16_t>(message->depth);
    record->selectiveDepth = static_cast<uint16_t>(message->selectiveDepth);
}

void Func25(EngNodesRecord* record, const EngMessage* message)
{
    if (!record || !message) return;
    record->nodesLow = static_cast<uint32_t>(message->nodesLow);
    record->nodesHigh = static_cast<uint32_t>(message->nodesHigh);
    record->zero = 0;
}

void Func26(EngHeader* record, const EngMessage* message)
{
    if (!record || !message) return;
    // Writes by word index, bytes 20 to 27 from the start, so record must point to a structure of
    // at least 28 bytes.
    auto* words = reinterpret_cast<uint32_t*>(record);
    words[5] = static_cast<uint32_t>(message->word108);
    words[6] = static_cast<uint32_t>(message->nodesPerSecond);
}

} // extern "C"
