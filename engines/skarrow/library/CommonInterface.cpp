// The common engine library interface on top of the older host interface:
// the host's callbacks, the position and move-list readers, the go
// parameters, the wait for a finished analysis and the report sink.
#include "engines/skarrow/library/OlderInterface.h"

#include "engines/skarrow/BoardSetup.h"
#include "engines/skarrow/Driver.h"
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/HostText.h"
#include "engines/skarrow/Perft.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace skarrow {

namespace {

// The library's string table (stand-in for its resources).
const char* ResourceString(int id)
{
    // An id outside these three gives nullptr, which EqualNoCase would dereference, so SetOptionW
    // skips the zero entries of kOptionNames first.
    switch (id) {
    case 101: return "Futility Pruning";
    case 102: return "Contempt";
    case 103: return "Recapture extention";
    default: return nullptr;
    }
}

// Option lines; entries name the string of lines 3 and 4 (0: none). Line 5
// tells the host that the engine honours its list of moves to search.
constexpr int kOptionNames[5] = {0, 0, 0, 101, 102};
constexpr int kOptionLineCount = 6;

std::string OptionLine(int index)
{
    char line[160];
    switch (index) {
    case 0: return "option name hash type spin default 1 min 1 max 128";
    case 1: return "option name clear hash type button";
    case 2: return "option name multiPV type spin default 1 min 1 max 8";
    case 3:
        std::snprintf(line, sizeof(line), "option name \"%s\" type check default true", ResourceString(101));
        return line;
    case 4:
        std::snprintf(line, sizeof(line), "option name \"%s\" type spin default 0 min -200 max 200",
                      ResourceString(102));
        return line;
    case 5: return "option name UCI_SearchMoves type check default true";
    default: return {};
    }
}

// State shared by the interface functions. IsReady lends pv, currentMove, depth, nodes and memory
// to the engine, think keeps the position and limits until GoA uses them, and the moves and last
// values collect what Func3 hears. The two flags are atomic because GoA polls them while another
// thread sets them.
struct AdapterState {
    EngineCallbacks* callbacks = nullptr;
    EngPvRecord pv{};
    EngPvRecord messagePv{};
    EngCurrentMoveRecord currentMove{};
    EngDepthRecord depth{};
    EngNodesRecord nodes{};
    EngMemoryRecord memory{};
    EngThinkRecord think{};
    EngMove bestMove{};
    EngMove ponderMove{};
    bool searchStarted = false;
    // The depth callback takes depth, selective depth and nodes together while the engine reports
    // them apart, so the latest of each is remembered.
    int lastDepth = 0;
    int lastSelectiveDepth = 0;
    int64_t lastNodes = 0;
    std::atomic<bool> stopRequest{false};
    std::atomic<bool> ponderPending{false};
};
AdapterState g_adapter;

bool IsNoMove(const EngMove& move) { return move.from == 0 && move.to == 0; }

// Host squares count file * 8 + rank, unlike the engine's own: 33 gives 33 / 8 = 4 and 33 % 8 = 1,
// hence e2. Promotion codes index the letters, so 2 adds q and 5 adds r.
std::string MoveText(const EngMove& move)
{
    std::string text{static_cast<char>('a' + move.from / 8), static_cast<char>('1' + move.from % 8),
                     static_cast<char>('a' + move.to / 8), static_cast<char>('1' + move.to % 8)};
    if (move.promotion) text += move.promotion < 7 ? " kqnbrp"[move.promotion] : ' ';
    return text;
}

template <typename Record>
void ClearRecord(Record& record)
{
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.header.size = sizeof(record);
}

// Folds ASCII capitals only. The loop stops at the shorter text, so the final test keeps "hash"
// from matching a longer name that begins with it.
bool EqualNoCase(const char16_t* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        const char16_t ca = *a >= u'A' && *a <= u'Z' ? static_cast<char16_t>(*a + 32) : *a;
        const char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 32) : *b;
        if (ca != static_cast<char16_t>(cb)) return false;
    }
    return *a == 0 && *b == 0;
}

// Host form of the block's position, for a record after a long game's surplus was played.
void WriteBoardToThink(const SearchBlock& block, int side, EngThinkRecord& think)
{
    // Indexed by the engine's kind, pawn 1 to king 6. Black's men are negative on the board and
    // get 8 added: a black rook, -4, becomes 5 | 8 = 13.
    static constexpr uint8_t kHostCode[7] = {0, 6, 3, 4, 5, 2, 1};
    for (int square = 0; square < 64; ++square) {
        const int piece = block.board[square];
        const int hostSquare = FileOf(square) * 8 + RankOf(square);
        think.board[hostSquare] =
            piece == 0 ? 0 : static_cast<uint8_t>(kHostCode[piece > 0 ? piece : -piece] | (piece < 0 ? 8 : 0));
    }
    think.startFlag = 0;
    think.side = static_cast<uint8_t>(side == kWhite ? 0 : 1);
    const PlyState& state = block.plyState[0];
    int castling = 0;
    // A side that has castled holds a negative ply number, whose low bits would read as rights (-3
    // & 1 is 1), hence the test for a positive value. The host's bits are 2 and 1 for White's king
    // and queen side, 8 and 4 for Black's.
    if (state.castling[kWhite] > 0)
        castling |= ((state.castling[kWhite] & 1) ? 2 : 0) | ((state.castling[kWhite] & 2) ? 1 : 0);
    if (state.castling[kBlack] > 0)
        castling |= ((state.castling[kBlack] & 1) ? 8 : 0) | ((state.castling[kBlack] & 2) ? 4 : 0);
    think.castling = static_cast<uint8_t>(castling);
    think.enPassantFile = static_cast<uint8_t>(state.enPassant ? FileOf(state.enPassant) + 1 : 0);
}

// Stores the move list; a game longer than the record is played on the board
// up to its last 512 moves, so the engine searches the host's real position.
int StoreMoves(const char* text)
{
    // The starting position must already be in think, because a long game is played forward from
    // it. Returns the number of moves stored.
    EngThinkRecord& think = g_adapter.think;
    const std::vector<EngMove> moves = ReadHostMoves(text);
    size_t first = 0;
    if (moves.size() > 512 && EnginePrepared()) {
        first = moves.size() - 512;
        EngThinkRecord lead = think;
        lead.moveCount = static_cast<uint16_t>(first > 512 ? 512 : first);
        size_t done = 0;
        // Each round imports up to 512 moves and writes the resulting board back into lead as the
        // start of the next. With 1300 moves first is 788, so the rounds take 512 and 276 and the
        // last 512 stay for think.
        while (done < first) {
            const size_t chunk = std::min<size_t>(512, first - done);
            std::memcpy(lead.moves, moves.data() + done, chunk * sizeof(EngMove));
            lead.moveCount = static_cast<uint16_t>(chunk);
            const int side = ImportPosition(lead);
            WriteBoardToThink(MainBlock(), side, lead);
            done += chunk;
        }
        // Only the position goes back; the limits and multiPv already in think stay as they were.
        std::memcpy(think.board, lead.board, 64);
        think.startFlag = lead.startFlag;
        think.side = lead.side;
        think.castling = lead.castling;
        think.enPassantFile = lead.enPassantFile;
    }
    const size_t count = std::min<size_t>(moves.size() - first, 512);
    std::memset(think.moves, 0, sizeof(think.moves));
    if (count) std::memcpy(think.moves, moves.data() + first, count * sizeof(EngMove));
    think.moveCount = static_cast<uint16_t>(count);
    return static_cast<int>(count);
}

// Safe to repeat within a search: Func3 calls it at code 341, and ReportLine calls it with each
// first line, which covers a search opened by code 330.
void SearchStarted()
{
    if (g_adapter.searchStarted) return;
    g_adapter.stopRequest = false;
    g_adapter.searchStarted = true;
    EngineCallbacks* callbacks = g_adapter.callbacks;
    if (callbacks && callbacks->searchStartedCallback) callbacks->searchStartedCallback(callbacks->context);
}

// Sends one line to the host and, for index 0, remembers its first two moves as the answer GoA
// will give. Kind 1 is an ordinary score and kind 2 a mate counted in moves; another kind still
// updates the answer but is not sent.
void ReportLine(int index, int score, int kind, const EngMove* moves, int count)
{
    // At most 255 characters, whole moves only.
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string move = MoveText(moves[i]);
        // Counts the joining space before adding. The callers pass at most 32 moves of up to five
        // characters, 32 * 5 + 31 = 191, so their lines go out whole.
        if (text.size() + (i ? 1 : 0) + move.size() > 255) break;
        if (i) text += ' ';
        text += move;
    }
    if (index == 0 && count >= 1) {
        SearchStarted();
        // Compared before the overwrite. A one-move line with the same first move keeps the known
        // reply, while a new first move drops it, since the old reply answered a different move.
        const bool changed = std::memcmp(&g_adapter.bestMove, &moves[0], sizeof(EngMove)) != 0;
        g_adapter.bestMove = moves[0];
        if (count >= 2)
            g_adapter.ponderMove = moves[1];
        else if (changed)
            g_adapter.ponderMove = EngMove{};
    }
    EngineCallbacks* callbacks = g_adapter.callbacks;
    if (!callbacks) return;
    // The host counts lines from 1 and mates in half-moves: mate in 3 moves is sent as 2 * 3 - 1 =
    // 5, being mated in 3 as -6.
    if (kind == 1 && callbacks->pvScoreCallback)
        callbacks->pvScoreCallback(callbacks->context, g_adapter.lastDepth, index + 1, score, text.c_str());
    else if (kind == 2 && callbacks->pvMateCallback)
        callbacks->pvMateCallback(callbacks->context, g_adapter.lastDepth, index + 1,
                                  score > 0 ? 2 * score - 1 : 2 * score, text.c_str());
}

// Bits 1 and 2 choose the shape: 1 alone is a single line, both are several lines, and 4 without 1
// is a list of single moves with their scores. The minimums bound the loops whatever counts the
// record states.
void ReportPvRecord(const EngPvRecord& record)
{
    const uint32_t bits = record.presence;
    if ((bits & 1) && !(bits & 2)) {
        ReportLine(0, record.score, record.scoreKind, record.pv, std::min<int>(record.pvCount, 32));
    } else if ((bits & 1) && (bits & 2)) {
        for (int i = 0; i < std::min<int>(record.lineCount, 64); ++i)
            ReportLine(i, record.lineScore[i], record.lineKind[i], record.lineMoves[i],
                       std::min<int>(record.lineMoveCount[i], 32));
    } else if (bits & 4) {
        for (int i = 0; i < std::min<int>(record.singleCount, 128); ++i)
            ReportLine(i, record.singleScore[i], record.singleKind[i], &record.singleMoves[i], 1);
    }
}

void ReportDepthNow()
{
    EngineCallbacks* callbacks = g_adapter.callbacks;
    if (callbacks && callbacks->depthCallback)
        callbacks->depthCallback(callbacks->context, g_adapter.lastDepth, g_adapter.lastSelectiveDepth,
                                 g_adapter.lastNodes);
}

// The lines, then a depth report with the nodes searched for them: the host
// hears of nodes only through the depth function, and a single-line search
// sends no node report of its own.
void ReportPvAndNodes(const EngPvRecord& record)
{
    ReportPvRecord(record);
    // The high word is widened before the shift, which would otherwise lose it: high 1 and low 5
    // make 4294967301.
    const int64_t nodes = static_cast<int64_t>(record.nodesLow | static_cast<uint64_t>(record.nodesHigh) << 32);
    if (nodes == 0) return;
    g_adapter.lastNodes = nodes;
    ReportDepthNow();
}

void ReportCurrentMoveNow()
{
    EngineCallbacks* callbacks = g_adapter.callbacks;
    if (callbacks && callbacks->currentMoveCallback)
        callbacks->currentMoveCallback(callbacks->context, MoveText(g_adapter.currentMove.move).c_str(),
                                       g_adapter.currentMove.moveNumber);
}

// The root moves of the host's list, legal or not (the search keeps the legal ones).
void StoreSearchMoves(const char* text)
{
    SearchState& s = g_search;
    // Reset first, so that a null text also clears the list of the search before.
    s.searchMoveCount = 0;
    if (!text) return;
    for (const EngMove& move : ReadHostMoves(text)) {
        if (s.searchMoveCount == kMaxRootMoves) break;
        s.searchMoves[s.searchMoveCount++] = move;
    }
}

// The move of a search stopped before its first line.
EngMove FallbackMove()
{
    if (!EnginePrepared()) return EngMove{};
    const SearchMove move = FirstOrderedRootMove();
    return move ? ToEngMove(move) : EngMove{};
}

} // namespace

} // namespace skarrow

using namespace skarrow;

extern "C" {

// Receives the engine's reports by code. 340 and 342 to 344 bring finished records, 329 and 331 to
// 333 bring an EngMessage in the older form, and 330 and 341 open a new search.
void Func3(int code, intptr_t, intptr_t, void* record)
{
    if (code < 329 || code > 344 || (code >= 334 && code <= 339)) return;
    switch (code) {
    case 341:
    case 330:
        // Clearing the moves lets GoA recognise a search that reported no line. The latch has to
        // fall before SearchStarted below, which would otherwise return at once.
        g_adapter.bestMove = EngMove{};
        g_adapter.ponderMove = EngMove{};
        g_adapter.lastDepth = g_adapter.lastSelectiveDepth = 0;
        g_adapter.lastNodes = 0;
        g_adapter.searchStarted = false;
        // The host learns at once that the search began, so that a stop can
        // reach a search that will never report a line.
        if (code == 341) SearchStarted();
        break;
    case 344: {
        const auto* depth = static_cast<const EngDepthRecord*>(record);
        if (!depth) return;
        g_adapter.lastDepth = depth->depth;
        g_adapter.lastSelectiveDepth = depth->selectiveDepth;
        ReportDepthNow();
        break;
    }
    case 343: {
        const auto* nodes = static_cast<const EngNodesRecord*>(record);
        if (!nodes) return;
        g_adapter.lastNodes = static_cast<int64_t>(nodes->nodesLow | static_cast<uint64_t>(nodes->nodesHigh) << 32);
        ReportDepthNow();
        break;
    }
    case 342: {
        const auto* current = static_cast<const EngCurrentMoveRecord*>(record);
        if (!current) return;
        // The engine may hand back the very record lent to it by IsReady, which needs no copy.
        if (current != &g_adapter.currentMove) g_adapter.currentMove = *current;
        ReportCurrentMoveNow();
        break;
    }
    case 340:
        if (record) ReportPvAndNodes(*static_cast<const EngPvRecord*>(record));
        break;
    case 329:
        if (!record) return;
        Func22(&g_adapter.messagePv, static_cast<const EngMessage*>(record));
        ReportPvAndNodes(g_adapter.messagePv);
        break;
    case 331:
        if (!record) return;
        Func23(&g_adapter.currentMove, static_cast<const EngMessage*>(record));
        ReportCurrentMoveNow();
        break;
    case 332: {
        if (!record) return;
        const auto* message = static_cast<const EngMessage*>(record);
        g_adapter.lastDepth = message->depth;
        g_adapter.lastSelectiveDepth = message->selectiveDepth;
        ReportDepthNow();
        break;
    }
    case 333: {
        if (!record) return;
        const auto* message = static_cast<const EngMessage*>(record);
        g_adapter.lastNodes =
            static_cast<int64_t>(static_cast<uint32_t>(message->nodesLow) |
                                 static_cast<uint64_t>(static_cast<uint32_t>(message->nodesHigh)) << 32);
        ReportDepthNow();
        break;
    }
    default: break;
    }
}

// A text too long for its buffer is cut: length 5 leaves "Skar" and the closing zero.
void GetEngineDataW(char16_t* name, int nameLength, char16_t* author, int authorLength)
{
    auto copy = [](const char* text, char16_t* buffer, int length) {
        if (!buffer || length <= 0) return;
        int i = 0;
        for (; text[i] && i < length - 1; ++i)
            buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
        buffer[i] = 0;
    };
    copy(Eng7(), name, nameLength);
    copy(Eng6(), author, authorLength);
}

// Call before IsReady, which allocates through these functions. They must stay the same while the
// tables live, because a resize frees the old tables with whatever is set then.
void SetEngineStateA(EngineCallbacks* callbacks)
{
    g_adapter.callbacks = callbacks;
    if (callbacks)
        SetHostMemory(callbacks->context, callbacks->allocateCallback, callbacks->freeCallback);
    else
        SetHostMemory(nullptr, nullptr, nullptr);
}

// Returns 1 on success. The records are cleared before Eng1 sees them, and think with them, so the
// position and multiPV are to be set afterwards. A second call without QuitEngine between returns
// 0, as Eng1 refuses it.
int IsReady(void)
{
    ClearRecord(g_adapter.pv);
    ClearRecord(g_adapter.currentMove);
    ClearRecord(g_adapter.depth);
    ClearRecord(g_adapter.nodes);
    ClearRecord(g_adapter.memory);
    ClearRecord(g_adapter.think);
    g_adapter.think.multiPv = 1;
    return Eng1(&g_adapter.pv, &g_adapter.currentMove, &g_adapter.depth, &g_adapter.nodes, &g_adapter.memory, 1024) == 0
        ? 1
        : 0;
}

void NewGame(void) { Eng15(); }

// startFlag is set first because StoreMoves may already play moves from that position.
void SetStartPositionA(const char* moves)
{
    g_adapter.think.startFlag = 1;
    StoreMoves(moves);
}

void SetPositionA(const char* position, const char* moves)
{
    g_adapter.think.startFlag = 0;
    ReadHostPosition(position, g_adapter.think);
    StoreMoves(moves);
}

// Runs one search and returns only after the best-move callback, so StopEngine and PonderHit must
// come from another thread. It turns the parameters into a record and a clock, thinks, waits if
// the host has to release the move, then sends it. Null parameters or an engine not started give 0
// and no callback.
int GoA(const EngineGoParams* params)
{
    if (!params || !Eng5()) return 0;
    EngThinkRecord& think = g_adapter.think;
    // Set before the think, so a PonderHit that arrives during it is still seen by the wait below.
    g_adapter.ponderPending = params->ponder != 0;
    g_adapter.stopRequest = false;
    if (think.multiPv == 0) think.multiPv = 1;
    // The start position has White to move whatever side says. Black to move and three moves
    // played give false == false, so White is on move and White's clock counts.
    const int base = think.startFlag ? 0 : think.side;
    const bool whiteToMove = (think.moveCount % 2 == 0) == (base == 0);
    // 0 means "no limit"; a negative time or depth asks for a move at once and
    // is read as the smallest limit. The record keeps whole seconds; the think
    // gets the milliseconds.
    auto milliseconds = [](intptr_t ms) { return std::clamp<intptr_t>(ms, 1, 0x7FFFFFFF); };
    auto seconds = [](intptr_t ms) { return static_cast<uint32_t>(ms / 1000); };
    const intptr_t moverClock = whiteToMove ? params->whiteTime : params->blackTime;
    const intptr_t moverIncrement =
        std::clamp<intptr_t>(whiteToMove ? params->whiteIncrement : params->blackIncrement, 0, 0x7FFFFFFF);
    ThinkClock clock;
    if (params->moveTime != 0) {
        clock.timeMs = milliseconds(params->moveTime);
        think.seconds = seconds(clock.timeMs);
        think.movesToGo = 0;
    } else {
        clock.timeMs = moverClock != 0 ? milliseconds(moverClock) : 0;
        clock.incrementMs = moverIncrement;
        think.seconds = seconds(clock.timeMs);
        think.increment = seconds(moverIncrement);
        // 32767 stands for no stated count, which Func21 also tests for; zero, negative and too
        // large values end up there.
        think.movesToGo =
            static_cast<uint16_t>(params->movesToGo > 0 && params->movesToGo < 32767 ? params->movesToGo : 32767);
    }
    const int depth = params->depth != 0 ? static_cast<int>(std::clamp<intptr_t>(params->depth, 1, 60)) : 0;
    think.depth = static_cast<uint16_t>(depth);
    // The first match decides the mode: 2 for depth alone, 3 for nodes, 4 for no limit, 1 for the
    // clock. Depth 12 with a clock of 60000 ms and no nodes is mode 1 with a depthLimit of 12.
    const bool timed = params->moveTime != 0 || params->whiteTime != 0 || params->blackTime != 0;
    // A ponder request takes its search mode from its clock words like a normal one.
    // A depth with a time is a timed search that also stops at that depth.
    if (depth > 0 && !timed)
        think.searchMode = 2;
    else if (params->nodes != 0)
        think.searchMode = 3;
    else if (!timed && params->movesToGo == 0)
        think.searchMode = 4;
    else
        think.searchMode = 1;
    if (think.searchMode == 1) clock.depthLimit = depth;
    g_nodeLimit = params->nodes > 0 ? static_cast<uint64_t>(params->nodes) : 0;
    StoreSearchMoves(params->searchMoves);
    if (params->infinite) {
        think.searchMode = 4;
        think.goKind = 3;
    } else if (params->ponder) {
        think.goKind = 2;
    } else {
        think.goKind = 1;
    }

    ThinkWithClock(&think, clock);

    // A search may end by itself, but the move of an infinite or ponder search is held until the
    // host releases it: the first needs a stop, the second a stop or a ponder hit. With both set
    // only a stop counts.
    if (params->infinite || params->ponder) {
        while (!g_adapter.stopRequest && !(params->ponder && !params->infinite && !g_adapter.ponderPending))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EngMove best = g_adapter.bestMove;
    EngMove ponder = g_adapter.ponderMove;
    if (IsNoMove(best)) {
        best = FallbackMove();
        ponder = EngMove{};
    }
    // The limits of this search do not reach a think of the older interface.
    g_nodeLimit = 0;
    g_search.searchMoveCount = 0;
    // An empty text, not a1a1, tells the host there is no move.
    const std::string bestText = IsNoMove(best) ? std::string() : MoveText(best);
    const std::string ponderText = IsNoMove(ponder) ? std::string() : MoveText(ponder);
    EngineCallbacks* callbacks = g_adapter.callbacks;
    if (callbacks && callbacks->bestMoveCallback)
        callbacks->bestMoveCallback(callbacks->context, bestText.c_str(), ponderText.c_str());
    return 1;
}

// Both steps are needed: Eng3 ends a running search, and stopRequest ends the wait in GoA when the
// search is already over.
void StopEngine(void)
{
    Eng3();
    g_adapter.stopRequest = true;
}

// Eng10 informs a search that is still running; clearing ponderPending frees a GoA whose search
// has finished and waits with its move.
void PonderHit(void)
{
    Eng10();
    g_adapter.ponderPending = false;
}

void QuitEngine(void) { Eng2(); }

int DescribeOptionW(int index, char16_t* buffer, int bufferLength, int* neededLength)
{
    if (index < 0 || index >= kOptionLineCount) return 0;
    const std::string line = OptionLine(index);
    const int needed = static_cast<int>(line.size()) + 1;
    if (neededLength) *neededLength = needed;
    if (buffer && needed <= bufferLength) {
        for (size_t i = 0; i < line.size(); ++i)
            buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(line[i]));
        buffer[line.size()] = 0;
    }
    return 1;
}

int SetOptionW(const char16_t* name, const char16_t* value)
{
    if (!name) return 0;
    if (EqualNoCase(name, "clear hash")) {
        Eng15();
        return 1;
    }
    if (EqualNoCase(name, "UCI_SearchMoves")) return 1; // always honoured
    if (EqualNoCase(name, "multiPV")) {
        // Clamped before it is narrowed, as 70000 would wrap to 4464. GoA raises 0 to 1.
        g_adapter.think.multiPv = static_cast<uint16_t>(std::clamp<long long>(ReadDecimal(value), 0, 64));
        return 1;
    }
    if (EqualNoCase(name, "hash")) {
        // Megabytes, kept to the range the option line offers.
        const long long megabytes = std::clamp<long long>(ReadDecimal(value), 1, 128);
        Eng16(static_cast<unsigned>(megabytes * 1024));
        return 1;
    }
    // The two interfaces name their options differently, so they are matched by order: the first
    // named entry, string 101, is record 0 of the older table and string 102 is record 1.
    int rank = -1;
    for (int i = 0, named = 0; i < 5; ++i) {
        if (!kOptionNames[i]) continue;
        if (EqualNoCase(name, ResourceString(kOptionNames[i]))) rank = named;
        ++named;
    }
    if (rank < 0) return 0;
    EngOptionTable* table = Eng13();
    if (rank >= table->count) return 0;
    EngOption& option = table->options[rank];
    if (option.kind == 1) {
        // Any text but true, or no value at all, switches the option off.
        option.value = value && EqualNoCase(value, "true") ? 1 : 0;
    } else if (option.kind == 2) {
        option.value = static_cast<intptr_t>(std::clamp<long long>(ReadDecimal(value), option.minimum, option.maximum));
    } else {
        return 0;
    }
    // The table is Eng13's own, already changed in place; this call works out the changed marks
    // anew, and the next think puts the values in force.
    Eng14(table);
    return 1;
}

} // extern "C"
