// Feeds arbitrary lines to engine-uci's command reader and checks a position
// command against the chess core.
#include "tools/engine-uci/UciCommand.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace talvorn;

// Splits the input at newlines and parses each piece; the results are dropped, so only a crash or
// a sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    // The <= lets empty input, and the piece after a final newline, be parsed as an empty line.
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const UciCommand command = ParseUciCommand(std::string_view(input).substr(start, end - start));
        if (command.kind == UciCommandKind::kPosition) {
            CPosition position;
            std::vector<ChessMove> moves;
            std::string error;
            BuildUciPosition(command, position, moves, error);
        }
        start = end + 1;
    }
    return 0;
}
