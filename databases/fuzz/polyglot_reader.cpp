// Feeds arbitrary bytes to the Polyglot reader as a book file. The first
// byte picks a position and whether the entries' keys are rewritten to that
// position's key (so lookups reach the entries); the rest is the file.

#include "databases/books/BookRandom.h"
#include "databases/books/PolyglotBook.h"
#include "platform/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvorn {

namespace {

const wchar_t* const kPositions[] = {
    L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    L"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    L"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
    L"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1",
    L"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1",
    L"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
    L"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    L"8/8/8/8/8/8/k7/7K w - - 0 1",
};

} // namespace

} // namespace talvorn

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t control = data[0];
    std::vector<unsigned char> bytes(data + 1, data + size);
    CPosition position;
    position.ReadFEN(kPositions[control & 7]);
    if (control & 8) {
        const uint64_t key = ComputePolyglotKey(position);
        for (size_t offset = 0; offset + kPolyglotEntrySize <= bytes.size(); offset += kPolyglotEntrySize)
            for (int i = 0; i < 8; ++i)
                bytes[offset + static_cast<size_t>(i)] = static_cast<unsigned char>(key >> (56 - 8 * i));
    }

    CPolyglotBook book;
    book.Open(std::make_unique<CMemFile>(std::move(bytes)));
    BookMoveEntry entries[kBookMoveCapacity];
    BookMoveEntry* end = book.GetMoves(position.GetSetup(), entries);
    if (end < entries || end > entries + kBookMoveCapacity) __builtin_trap();
    SeedBookRandom(control);
    for (BookMode mode = 0; mode <= 7; ++mode) {
        book.SetBookMode(mode);
        const ChessMove move = book.ChooseMove(position.GetSetup());
        if (!move.IsNull() && !position.IsLegalMove(move)) __builtin_trap();
    }
    return 0;
}
