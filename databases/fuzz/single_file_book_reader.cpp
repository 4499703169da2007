// Feeds arbitrary bytes to the single-file book reader. The first byte picks
// the variant ("tbk" or "obk") and a position to look up; the rest is the
// file, written to a temporary file because the reader maps its file.

#include "core/fuzz/FuzzScratchFolder.h"
#include "databases/books/BookRandom.h"
#include "databases/books/MoveTreeBook.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace talvorn {

namespace {

// The low three bits of the control byte index this table, so it must keep eight entries.
const wchar_t* const kPositions[] = {
    L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    L"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    L"rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1",
    L"rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2",
    L"rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2",
    L"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    L"4k3/8/8/8/8/8/8/4K3 w - - 0 1",
    L"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1",
};

// The folder is made on the first call and kept for the process, so later inputs reuse the same
// two paths.
std::string TempPath(bool obk)
{
    static const fuzz::CFuzzScratchFolder scratch("talvorn-fuzz-book-");
    return (scratch / (obk ? "book.obk" : "book.tbk")).string();
}

} // namespace

} // namespace talvorn

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t control = data[0];
    // Bit 3 picks the variant apart from the position: a first byte of 11 gives "obk" and position
    // 3.
    const bool obk = (control & 8) != 0;
    const std::string path = TempPath(obk);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    // An input of one byte leaves an empty file, which the reader is also given.
    std::fwrite(data + 1, 1, size - 1, file);
    // Closing flushes the buffered bytes, so the reader finds the whole input on opening.
    std::fclose(file);

    CMoveTreeBook book;
    book.Open(std::wstring(path.begin(), path.end()));
    CPosition position;
    position.ReadFEN(kPositions[control & 7]);
    BookMoveEntry entries[kBookMoveCapacity];
    BookMoveEntry* end = book.GetMoves(position.GetSetup(), entries);
    // This check comes first because the loop below runs up to the returned end.
    if (end < entries || end > entries + kBookMoveCapacity) __builtin_trap();
    for (BookMoveEntry* entry = entries; entry != end; ++entry)
        if (!position.IsLegalMove(entry->GetMove())) __builtin_trap();
    // Seeding from the input makes the random choices repeat when the same input is run again.
    SeedBookRandom(control);
    for (BookMode mode = 0; mode <= 6; ++mode) {
        book.SetBookMode(mode);
        const ChessMove move = book.ChooseMove(position.GetSetup());
        // A null move means no choice was made and is accepted.
        if (!move.IsNull() && !position.IsLegalMove(move)) __builtin_trap();
    }
    book.Close();
    std::remove(path.c_str());
    return 0;
}
