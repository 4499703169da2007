// pgntool FILE [--write OUT]: reads every game of a PGN file, reports the
// games that could not be read whole (each kept up to its first move that
// cannot be played), and optionally writes the games read back as PGN.

#include "core/pgn/MappedPgnFile.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnImportReport.h"
#include "core/pgn/PgnReader.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace talvorn;

// Takes the games of the mapped input one at a time through a callback that counts each game,
// rebuilds it, reports its problem if it has one, and appends its text to an output buffer. The
// buffer, the output stream and the three counters are shared between that callback and the code
// after it, which writes the rest and prints the totals. Diagnostics and timing go to standard
// error and the summary goes to standard output, so a script can read the summary alone.
int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("pgntool");
    constexpr char kUsage[] = "usage: pgntool FILE [--write OUT]\n"
                              "exit status: 0 every game read whole; 1 a game damaged (each named on the error\n"
                              "         output; one cut off inside a comment is written with the result *) or a\n"
                              "         failure\n";
    ToolCommandLine line;
    // A value here is the exit status of a run that ends at the command line; without one, line
    // holds the operands and options.
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "pgntool", kUsage, {{"--write", true}}, line))
        return *end;
    if (line.operands.size() != 1) return PrintUsage(kUsage);
    const char* const outputPath = line.Value("--write");
    const bool write = outputPath != nullptr;
    try {
        const auto begin = std::chrono::steady_clock::now();
        const CMappedPgnFile input(line.operands[0]);
        // Written as it is made, a block at a time.
        std::ofstream file;
        if (write) {
            file.open(outputPath, std::ios::binary | std::ios::trunc);
            // Tested before any game is read, so a path that cannot be opened ends the run at
            // once.
            if (!file) {
                std::fprintf(stderr, "pgntool: cannot write %s\n", outputPath);
                return 1;
            }
        }
        // 1 << 20 is 1,048,576 bytes. The size is tested after a whole game has been appended, so
        // a block can exceed this by part of a game.
        constexpr size_t kBlock = 1 << 20;
        std::string out;
        auto flushOut = [&] {
            file.write(out.data(), static_cast<std::streamsize>(out.size()));
            out.clear();
        };
        std::wstring gameText;
        int games = 0;
        int errors = 0;
        int moves = 0;
        ReadPgnFileGameTrees(input.Bytes(), [&](PgnStreamGame&& game) {
            ++games;
            // A rejected game is never built or written, but it has already been counted, so the
            // numbers in later reports still match the order of the games in the file.
            if (game.rejected) {
                ++errors;
                std::fprintf(stderr, "%s\n",
                             WideToUtf8(ImportReportLine(games, {}, {}, DescribeRejectedGame())).c_str());
                return;
            }
            PgnGameParts parts;
            BuildStreamedGame(game, parts);
            moves += parts.mainLine.GetSize();
            // There is no return in this branch: a game with a problem is counted as an error and
            // is still written below, with the parts that could be built.
            if (const std::optional<std::wstring> problem = DescribeImportProblem(game, parts)) {
                ++errors;
                std::fprintf(
                    stderr, "%s\n",
                    WideToUtf8(ImportReportLine(games, parts.header.m_white, parts.header.m_black, *problem)).c_str());
            }
            if (write) {
                gameText.clear();
                WritePgnGameParts(gameText, parts);
                out += WideToUtf8(gameText);
                if (out.size() >= kBlock) flushOut();
            }
        });
        if (write) {
            // Writes what remains below one block. Closing then pushes out the stream's own
            // buffer, which can fail too, so the stream is tested only after this.
            flushOut();
            file.close();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (write) {
            // A failed write leaves the stream in a failed state, so this one test covers the
            // blocks written earlier as well as the close.
            if (!file) {
                std::fprintf(stderr, "pgntool: cannot write %s\n", outputPath);
                return 1;
            }
        }
        std::fprintf(stderr, "%d main-line moves, %.3f s\n", moves, seconds);
        std::printf("games %d, errors %d\n", games, errors);
        return errors == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pgntool: %s\n", e.what());
        return 1;
    }
}
