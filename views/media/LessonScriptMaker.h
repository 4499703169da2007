#pragma once
// Turns a board-script outline into the lesson generator's script: lines
//   MS new                  a new game
//   MS set FILE             the first game of a PGN file (read by the caller)
//   MS move MOVE [ACTION [VARIATION]]   a move in coordinates, "e2e4", "e7e8q";
//                           the move-entry action (128 overwrite, the default;
//                           256, 512, 1024, 2048, 4096) and the index of the
//                           next move's variation it names (0-63, default 0)
//   MS goto ORDINAL         the node of that depth-first ordinal
//   MS comment TEXT         a comment after the current move
//   MS intro TEXT           a comment before the game
//   MS delete-line | promote-line | delete-previous | delete-remaining |
//      remove-annotations
// become "MS TYPE TEXT" lines: short commands one "GA" event, long ones six-
// bit pieces "P0" ... "F<n>" one millisecond apart, comments "TEXT" events.
// Every other line (the audio items, comments, empty lines) is kept. The
// commands are applied to a game of the maker's own, so a move must be legal
// where the outline plays it.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace talvorn::media {

class LessonOutlineError : public std::runtime_error {
public:
    LessonOutlineError(size_t line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what)
    { }
};

// The longest six-bit text one event carries; longer commands are split.
inline constexpr size_t kScriptPieceLength = 64;

// `readFile` gives the text of a file the outline names. Throws
// LessonOutlineError on a line it cannot turn into a command.
std::string MakeLessonScript(std::string_view outline, const std::function<std::string(const std::string&)>& readFile);

} // namespace talvorn::media
