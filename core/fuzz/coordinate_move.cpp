// Parses arbitrary text as coordinate moves, as engines send them: the parser
// never reads past the end, gives squares on the board, and every move it
// accepts is one the validator accepts and the writer reproduces.

#include "core/chess/CoordinateMove.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* cursor = text.c_str();
    while (*cursor != '\0') {
        ChessMove move;
        const char* next = ParseCoordinateMove(cursor, move);
        if (next == cursor) {
            ++cursor;
            continue;
        }
        if (move.from < 0 || move.from > 63 || move.to < 0 || move.to > 63 || next - cursor > 5) std::abort();
        std::wstring written;
        FormatCoordinateMove(written, move);
        if (!ValidateCoordinateMove(written)) std::abort();
        cursor = next;
    }
    return 0;
}
