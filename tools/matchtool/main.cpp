// matchtool --engine CMD [ARG ...] [--option N=V ...] --engine CMD [ARG ...]
//   [--option N=V ...] --tc BASE+INC --games N [--openings FILE]
//   [--concurrency K] [--pgn OUT]
// Plays a match between two UCI engines (BASE and INC in seconds); each
// opening line is played with both colours. The last line is the score of
// the first engine.
#include "tools/matchtool/Match.h"
#include "tools/matchtool/OpeningLines.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolInput.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace talvorn;

namespace {

// Runs a whole match in one process: main reads the words by hand, because an --option belongs to
// the engine named before it, then loads the openings, plays the games and reports. Worker threads
// take game numbers from a shared counter and put each finished game into its own slot of one
// results vector. After the threads are joined, the main thread goes through the slots in game
// order, counts the score from the first engine's side, builds the PGN and prints the score line.
// A bad command line ends the program before an engine is started.
constexpr char kUsage[] = "usage: matchtool --engine CMD [ARG ...] [--option N=V ...] --engine CMD [ARG ...] "
                          "[--option N=V ...] --tc BASE+INC --games N [--openings FILE] [--concurrency K] "
                          "[--pgn OUT]\n";

int Usage() { return PrintUsage(kUsage); }

// Only words that the main loop reaches are tested, so a -h among an engine's own words goes to
// that engine.
bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

} // namespace

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("matchtool");
    std::vector<MatchEngine> engines;
    TimeControl tc;
    // Zero stands for a missing --games, which the check after the loop refuses.
    int games = 0;
    int concurrency = 1;
    std::string openingsPath, pgnPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--engine") {
            // An engine's own words may start with '-' but not with "--".
            MatchEngine engine;
            // Stops with i on the last word taken, so the for loop goes on at the next option.
            // From "--engine foo -x --games 10" the command becomes foo and -x.
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                engine.command.push_back(argv[++i]);
            if (engine.command.empty()) {
                std::fprintf(stderr, "matchtool: --engine needs a command\n");
                return Usage();
            }
            engines.push_back(engine);
            continue;
        }
        if (IsHelp(arg)) {
            PrintUsage(kUsage, stdout);
            return 0;
        }
        if (arg == "--") {
            // The end of the options: matchtool takes no other words.
            if (i + 1 == argc) break;
            std::fprintf(stderr, "matchtool: unexpected word %s\n", argv[i + 1]);
            return Usage();
        }
        const bool takesValue = arg == "--option" || arg == "--tc" || arg == "--games" || arg == "--openings" ||
            arg == "--concurrency" || arg == "--pgn";
        if (!takesValue) {
            if (arg.starts_with("-"))
                std::fprintf(stderr, "matchtool: unknown option %s\n", arg.c_str());
            else
                std::fprintf(stderr, "matchtool: unexpected word %s\n", arg.c_str());
            return Usage();
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "matchtool: %s needs a value\n", arg.c_str());
            return Usage();
        }
        // The next word is taken as the value whatever it looks like, even if it starts with "--".
        const char* value = argv[++i];
        if (arg == "--option") {
            const std::string pair = value;
            // Splits at the first '=', so a value may hold more of them: "A=b=c" sets A to "b=c".
            const size_t eq = pair.find('=');
            if (eq == std::string::npos || engines.empty()) {
                std::fprintf(stderr, "matchtool: --option takes NAME=VALUE after its --engine, not \"%s\"\n", value);
                return Usage();
            }
            engines.back().options.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        } else if (arg == "--tc") {
            const std::optional<ToolTimeControl> control = ParseTimeControlArgument("matchtool", "--tc", value);
            if (!control) return kUsageExitCode;
            tc.baseMs = static_cast<int>(control->baseMs);
            tc.incrementMs = static_cast<int>(control->incrementMs);
        } else if (arg == "--games") {
            // The upper bound keeps the count well inside an int for the cast below.
            const std::optional<long long> count = ParseNumberArgument("matchtool", "--games", value, 1, 1000000);
            if (!count) return kUsageExitCode;
            games = static_cast<int>(*count);
        } else if (arg == "--openings") {
            openingsPath = value;
        } else if (arg == "--concurrency") {
            const std::optional<long long> count = ParseNumberArgument("matchtool", "--concurrency", value, 1, 64);
            if (!count) return kUsageExitCode;
            concurrency = static_cast<int>(*count);
        } else {
            pgnPath = value;
        }
    }
    if (engines.size() != 2 || games <= 0) return Usage();
    std::vector<OpeningLine> openings;
    if (!openingsPath.empty()) {
        std::string text;
        try {
            text = ReadInputFile(openingsPath);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "matchtool: %s\n", failure.what());
            return 1;
        }
        std::string error;
        if (!ReadOpeningLines(text, openings, error)) {
            std::fprintf(stderr, "matchtool: %s\n", error.c_str());
            return 1;
        }
    }
    // The empty opening leaves the game at the start position. It also keeps the modulo in the
    // worker from dividing by zero when no opening was read.
    if (openings.empty()) openings.push_back(OpeningLine{});

    // Sized before the threads start and not resized afterwards, so workers can write different
    // elements without a lock.
    std::vector<PlayedGame> played(static_cast<size_t>(games));
    std::atomic<int> next{0};
    std::mutex printMutex;
    auto worker = [&] {
        // The atomic increment hands each number to one worker. Each worker overshoots once before
        // it stops, so the counter can end at games plus concurrency.
        for (int g = next++; g < games; g = next++) {
            // Games 0 and 1 share opening 0, games 2 and 3 opening 1, and so on. With three
            // openings, games 6 and 7 start again at opening 0.
            const OpeningLine& opening = openings[static_cast<size_t>(g / 2) % openings.size()];
            const bool firstIsWhite = g % 2 == 0;
            played[g] = PlayMatchGame(engines[firstIsWhite ? 0 : 1], engines[firstIsWhite ? 1 : 0], opening, tc);
            // Taken after the game is over, so it holds up printing but not play. The lines appear
            // in the order in which games finish.
            std::lock_guard lock(printMutex);
            std::printf("game %d: %s - %s %s (%s)\n", g + 1, played[g].white.c_str(), played[g].black.c_str(),
                        played[g].result.c_str(), played[g].termination.c_str());
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < concurrency; ++k)
        threads.emplace_back(worker);
    // The results may be read only after every worker has ended.
    for (std::thread& t : threads)
        t.join();

    int wins = 0, losses = 0, draws = 0;
    std::string pgn;
    std::string nameA, nameB;
    for (int g = 0; g < games; ++g) {
        const PlayedGame& game = played[g];
        const bool firstIsWhite = g % 2 == 0;
        if (nameA.empty()) nameA = firstIsWhite ? game.white : game.black;
        if (nameB.empty()) nameB = firstIsWhite ? game.black : game.white;
        // The comparison turns the colour result into the first engine's result: in game index 1
        // it has Black, so "0-1" gives false == false, a win.
        if (game.result == "1/2-1/2")
            ++draws;
        else if ((game.result == "1-0") == firstIsWhite)
            ++wins;
        else
            ++losses;
        pgn += MatchGameToPgn(game, g + 1);
        pgn += "\n";
    }
    if (!pgnPath.empty()) {
        std::ofstream out(pgnPath, std::ios::binary | std::ios::trunc);
        out << pgn;
        // Flushing first brings out errors of buffered writes. A file that could not be opened
        // fails here too.
        if (!out.flush()) {
            std::fprintf(stderr, "matchtool: cannot write %s\n", pgnPath.c_str());
            return 1;
        }
    }
    std::printf("%s\n", ScoreLine(nameA, nameB, wins, losses, draws).c_str());
    return 0;
}
