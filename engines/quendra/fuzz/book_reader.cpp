// Feeds arbitrary bytes to the engine as its opening book file and asks the
// book at a few positions in every choice style: the lookup must stay inside
// the file and the buffer, and every move the book returns must be legal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/fuzz/FuzzScratchFolder.h"
#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/OpeningBook.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/fuzz/MallocHost.h"

using namespace quendra;

namespace {

// Move lists played from the start position. Their lengths differ in parity, so the book is asked
// for both sides to move.
const char* const kPositions[] = {
    "",
    "e2e4",
    "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
};

} // namespace

// A broken expectation ends in abort, which the fuzzer reports as a crash; an input that passes
// returns 0. The folder, path and engine set-up are static, made at the first input and shared by
// the later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const talvorn::fuzz::CFuzzScratchFolder scratch("quendra-fuzz-book-");
    static const std::string path = (scratch / "book.qcs").string();
    static bool ready = [] {
        SetHostCallbacks(quendra_fuzz::MallocHost());
        InitEngineDefaults();
        return AllocateBookBuffer() == 1;
    }();
    if (!ready) std::abort();
    // Opening for writing truncates the file, so nothing of a longer earlier input remains behind
    // the new bytes.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
    const int opened = OpenBookPath(path.c_str());
    if (opened != (size >= 4 ? 1 : 0)) std::abort();
    // The count the engine reports may not exceed the whole 8-byte records after the head: 30
    // bytes allow at most 3.
    if (BookEntryCount() < 0 || static_cast<size_t>(BookEntryCount()) > (size < 4 ? 0 : (size - 4) / 8)) std::abort();
    for (const char* moves : kPositions) {
        NewGameRecord();
        ApplyMoveList(moves);
        const int side = g_board.sideToMove;
        const int count = GenerateAllMoves(0, 0);
        EngineMove list[256];
        // The check mark is stripped, leaving the plain moves as the list handed to the book.
        for (int i = 0; i < count && i < 256; ++i)
            list[i] = static_cast<EngineMove>(g_board.moveStack[g_board.listStart[0] + i].move & ~kMoveGivesCheckBit);
        // Seven styles, the nonzero values of bits 5-7.
        for (uint32_t style = 32; style <= 224; style += 32) {
            const EngineMove move = ProbeOpeningBook(side, style | kSearchOptionBookPresent, list, count);
            if (!move) continue;
            EngineMove plain = static_cast<EngineMove>(move & ~kMoveGivesCheckBit);
            if (!ValidateMove(&plain)) std::abort();
            LoadRootPly();
            MakeMove(plain);
            // Whether the mover's own king is left attacked is seen only with the move on the
            // board. It is taken back before the verdict, so the next style starts from the same
            // position.
            const bool illegal = KingInCheck(side);
            UnmakeMove();
            if (illegal) std::abort();
        }
    }
    // Closed for each input, because the next one rewrites the same path.
    CloseEngineFiles();
    return 0;
}
