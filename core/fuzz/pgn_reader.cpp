// Feeds arbitrary bytes (one character each) to the PGN reader: the single
// game reader and the reader of game files must end without faults.
#include "core/pgn/PgnGameStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text(data, data + size);
    PgnGameTree tree;
    ParsePgnGameTree(text, &tree);
    int games = 0;
    ReadPgnGameTrees(text, [&](PgnStreamGame&&) { ++games; });
    return 0;
}
