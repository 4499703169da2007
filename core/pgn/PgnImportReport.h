#pragma once
// What an import says of a game it could not keep whole: which game (its
// number in the file and its players), what stopped the reading and how much
// of the game was kept, so that the user can find it in the file.

#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"

#include <optional>
#include <string>

namespace talvorn {

// The problem of a game read from a file, after the reader built it;
// nothing when the game was read whole. "move 4.Bxc7 cannot be played;
// kept up to move 3".
std::optional<std::wstring> DescribeImportProblem(const PgnStreamGame& streamed, const PgnGameParts& parts);
// The problem of a game whose text could not be read at all.
std::wstring DescribeRejectedGame();
// The report's line: "game 3 (Carlsen - Caruana): " and the problem.
std::wstring ImportReportLine(long long number, const std::wstring& white, const std::wstring& black,
                              const std::wstring& problem);

} // namespace talvorn
