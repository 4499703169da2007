// Reads arbitrary text as FEN; a successful read must write a text that reads
// back to the same position, and the position must survive move generation
// with make/unmake of every legal move.

#include "core/chess/Position.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i)
        text += static_cast<wchar_t>(data[i]);
    CPosition position;
    if (!position.ReadFEN(text)) return 0;
    const std::wstring written = position.WriteFEN();
    CPosition again;
    if (!again.ReadFEN(written) || !(again == position) || again.WriteFEN() != written) std::abort();
    std::vector<ChessMove> moves;
    position.GetLegalMoves(moves);
    for (const ChessMove& move : moves) {
        CMoveUndo undo;
        position.MakeMove(move, undo);
        position.GetRepetitionCount();
        position.IsInsufficientMaterial();
        position.UnmakeMove(move, undo);
    }
    if (position.WriteFEN() != written) std::abort();
    return 0;
}
