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

#include <atomic>
#include <cstdio>
#include <cstdlib>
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

constexpr char kUsage[] = "usage: matchtool --engine CMD [ARG ...] [--option N=V ...] --engine CMD [ARG ...] "
                          "[--option N=V ...] --tc BASE+INC --games N [--openings FILE] [--concurrency K] "
                          "[--pgn OUT]\n";

int Usage() { return PrintUsage(kUsage); }

bool ParseTimeControl(const std::string& text, TimeControl& tc)
{
    const size_t plus = text.find('+');
    char* end = nullptr;
    const double base = std::strtod(text.substr(0, plus).c_str(), &end);
    const double increment = plus == std::string::npos ? 0.0 : std::strtod(text.c_str() + plus + 1, nullptr);
    if (base <= 0 || base > 86400 || increment < 0 || increment > 3600) return false;
    tc.baseMs = static_cast<int>(base * 1000);
    tc.incrementMs = static_cast<int>(increment * 1000);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // An engine's own arguments may start with '-': the words are checked as
    // they are read below.
    if (argc == 2) {
        if (const std::optional<int> end = AnswerHelpOrUnknownOption(argc, argv, "matchtool", kUsage)) return *end;
    }
    std::vector<MatchEngine> engines;
    TimeControl tc;
    int games = 0;
    int concurrency = 1;
    std::string openingsPath, pgnPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--engine" && i + 1 < argc) {
            MatchEngine engine;
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                engine.command.push_back(argv[++i]);
            if (engine.command.empty()) return Usage();
            engines.push_back(engine);
        } else if (arg == "--option" && i + 1 < argc && !engines.empty()) {
            const std::string pair = argv[++i];
            const size_t eq = pair.find('=');
            if (eq == std::string::npos) return Usage();
            engines.back().options.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        } else if (arg == "--tc" && i + 1 < argc) {
            if (!ParseTimeControl(argv[++i], tc)) return Usage();
        } else if (arg == "--games" && i + 1 < argc) {
            const std::optional<long long> count = ParseNumberArgument("matchtool", "--games", argv[++i], 1, 1000000);
            if (!count) return kUsageExitCode;
            games = static_cast<int>(*count);
        } else if (arg == "--openings" && i + 1 < argc) {
            openingsPath = argv[++i];
        } else if (arg == "--concurrency" && i + 1 < argc) {
            const std::optional<long long> count = ParseNumberArgument("matchtool", "--concurrency", argv[++i], 1, 64);
            if (!count) return kUsageExitCode;
            concurrency = static_cast<int>(*count);
        } else if (arg == "--pgn" && i + 1 < argc) {
            pgnPath = argv[++i];
        } else {
            if (arg.starts_with("-")) std::fprintf(stderr, "matchtool: unknown option %s\n", arg.c_str());
            return Usage();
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
    if (openings.empty()) openings.push_back(OpeningLine{});

    std::vector<PlayedGame> played(static_cast<size_t>(games));
    std::atomic<int> next{0};
    std::mutex printMutex;
    auto worker = [&] {
        for (int g = next++; g < games; g = next++) {
            const OpeningLine& opening = openings[static_cast<size_t>(g / 2) % openings.size()];
            const bool firstIsWhite = g % 2 == 0;
            played[g] = PlayMatchGame(engines[firstIsWhite ? 0 : 1], engines[firstIsWhite ? 1 : 0], opening, tc);
            std::lock_guard lock(printMutex);
            std::printf("game %d: %s - %s %s (%s)\n", g + 1, played[g].white.c_str(), played[g].black.c_str(),
                        played[g].result.c_str(), played[g].termination.c_str());
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < concurrency; ++k)
        threads.emplace_back(worker);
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
    }
    std::printf("%s\n", ScoreLine(nameA, nameB, wins, losses, draws).c_str());
    return 0;
}
