// Feeds arbitrary bytes to the tree-format book reader. The first byte picks
// a position (bits 0-2) and how the bytes become the three files:
// - bit 4 set: the rest is split into the "vtg", "vto" and "vtb" files by two
//   16-bit lengths that lead it (headers, bounds and bitmaps at the fuzzer's
//   mercy);
// - bit 4 clear: a one-slot book whose only page is the rest of the input,
//   so every lookup scans it; bit 3 writes the position's key at the first
//   entry, so the scan matches and the entry's fields are read.

#include "databases/books/BookRandom.h"
#include "databases/books/PagedBookFormat.h"
#include "databases/books/PagedPositionBook.h"
#include "databases/native/PositionKey.h"
#include "platform/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvorn {

namespace {

const wchar_t* const kPositions[] = {
    L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    L"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    L"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1",
    L"4k3/pp6/8/8/8/8/PP6/2K5 w - - 0 1",
    L"8/2K5/8/8/8/8/4k3/7R w - - 0 1",
    L"8/8/8/8/8/6K1/k7/7R w - - 0 1",
    L"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
    L"8/8/8/8/8/8/1K6/6kR b - - 0 1",
};

void Put16(std::vector<unsigned char>& out, size_t at, unsigned value)
{
    out[at] = static_cast<unsigned char>(value >> 8);
    out[at + 1] = static_cast<unsigned char>(value);
}

void Put32(std::vector<unsigned char>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

} // namespace

} // namespace talvorn

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5) return 0;
    const uint8_t control = data[0];
    CPosition position;
    position.ReadFEN(kPositions[control & 7]);
    std::vector<unsigned char> vtg, vto, vtb;
    if (control & 16) {
        const size_t first = std::min<size_t>(size_t{data[1]} << 8 | data[2], size - 5);
        const size_t second = std::min<size_t>(size_t{data[3]} << 8 | data[4], size - 5 - first);
        vtg.assign(data + 5, data + 5 + first);
        vto.assign(data + 5 + first, data + 5 + first + second);
        vtb.assign(data + 5 + first + second, data + size);
    } else {
        std::vector<unsigned char> page(data + 1, data + size);
        if (page.size() > 0xFFFF) page.resize(0xFFFF);
        if (page.size() < 4) page.resize(4, 0);
        if (control & 8) {
            PositionSetup normalised = position.GetSetup();
            NormalisePagedBookPosition(normalised);
            uint8_t key[kMaxPositionKeyLength];
            const size_t length = EncodeBookPositionKey(
                PositionKeySource{normalised.board, 0, normalised.castling, normalised.enPassantFile}, key, sizeof key);
            if (page.size() < 4 + length) page.resize(4 + length, 0);
            std::copy(key, key + length, page.begin() + 4);
        }
        vtg.assign(4096, 0);
        Put16(vtg, 2, 4096);
        Put16(vtg, 10, static_cast<unsigned>(page.size()));
        const uint16_t descriptors[4][2] = {{kPagedFieldKey, kPagedVariableField},
                                            {kPagedFieldMoves, kPagedVariableField},
                                            {kPagedFieldStatistics, kPagedStatisticsSize},
                                            {kPagedFieldMarks, kPagedMarksSize}};
        Put16(vtg, kPagedDescriptorCountOffset, 4);
        for (size_t i = 0; i < 4; ++i) {
            Put16(vtg, kPagedDescriptorsOffset + 4 * i, descriptors[i][0]);
            Put16(vtg, kPagedDescriptorsOffset + 4 * i + 2, descriptors[i][1]);
        }
        vtg.insert(vtg.end(), page.begin(), page.end());
        vto.assign(20, 0);
        Put16(vto, 0, 16);
        vtb.assign(17, 0);
        Put16(vtb, 0, 16);
        Put32(vtb, 8, 1);
    }

    CPagedPositionBook book;
    book.Open(std::make_unique<CMemFile>(std::move(vtg)), std::make_unique<CMemFile>(std::move(vto)),
              std::make_unique<CMemFile>(std::move(vtb)));
    BookMoveEntry entries[kBookMoveCapacity];
    BookMoveEntry* end = book.GetMoves(position.GetSetup(), entries);
    if (end < entries || end > entries + kBookMoveCapacity) __builtin_trap();
    CBookStatistics statistics;
    std::vector<CMoveNode> moves;
    std::vector<CBookStatistics> moveStatistics;
    book.GetStatistics(position.GetSetup(), statistics, moves, moveStatistics);
    if (moves.size() != moveStatistics.size() || moves.size() > kPagedMaxMoves) __builtin_trap();
    for (const CMoveNode& move : moves)
        if (!position.IsLegalMove(move.GetMove())) __builtin_trap();
    SeedBookRandom(control);
    for (BookMode mode = 0; mode <= 7; ++mode) {
        book.SetBookMode(mode);
        const ChessMove move = book.ChooseMove(position.GetSetup());
        if (!move.IsNull() && !position.IsLegalMove(move)) __builtin_trap();
    }
    return 0;
}
