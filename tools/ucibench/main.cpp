// ucibench [--depth N] [--option N=V ...] CMD [ARG ...]
// Searches engine-uci's bench positions to a fixed depth with a UCI engine run
// as a child process and sums the nodes and times of its last report per
// position, so that any engine's speed can be set beside engine-uci's bench.
#include "tools/engine-uci/BenchPositions.h"
#include "tools/matchtool/EngineProcess.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace talvorn;

namespace {

constexpr int kHandshakeMs = 60000;
constexpr int kSearchMs = 600000;

constexpr char kUsage[] = "usage: ucibench [--depth N] [--option N=V ...] CMD [ARG ...]\n";

int Usage() { return PrintUsage(kUsage); }

// The value after `key` in an info line, or -1.
long long InfoValue(const std::string& line, const char* key)
{
    std::istringstream words(line);
    std::string word;
    while (words >> word)
        if (word == key && words >> word) return std::strtoll(word.c_str(), nullptr, 10);
    return -1;
}

bool WaitFor(CEngineProcess& engine, const char* answer)
{
    std::string line;
    while (engine.ReadLine(line, kHandshakeMs) == 1)
        if (line == answer) return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("ucibench");
    int depth = 7;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> command;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The engine's command and its own words start at the first word
        // that is no option, or after "--".
        if (!command.empty() || optionsEnded) {
            command.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--depth" && i + 1 < argc) {
            const std::optional<long long> value = ParseNumberArgument("ucibench", "--depth", argv[++i], 1, 64);
            if (!value) return kUsageExitCode;
            depth = static_cast<int>(*value);
        } else if (arg == "--option" && i + 1 < argc) {
            const std::string pair = argv[++i];
            const size_t eq = pair.find('=');
            if (eq == std::string::npos) return Usage();
            options.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        } else if (arg == "--help" || arg == "-h") {
            PrintUsage(kUsage, stdout);
            return 0;
        } else if (arg.rfind("-", 0) == 0) {
            std::fprintf(stderr, "ucibench: unknown option %s\n", arg.c_str());
            return Usage();
        } else {
            command.push_back(arg);
        }
    }
    if (command.empty() || depth < 1 || depth > 64) return Usage();

    CEngineProcess engine;
    if (!engine.Start(command) || !engine.Send("uci") || !WaitFor(engine, "uciok")) {
        std::fprintf(stderr, "ucibench: %s does not answer uci\n", command[0].c_str());
        return 1;
    }
    for (const auto& [name, value] : options)
        engine.Send("setoption name " + name + " value " + value);

    long long totalNodes = 0, reportedMs = 0;
    const auto started = std::chrono::steady_clock::now();
    for (const char* fen : kBenchPositions) {
        engine.Send("ucinewgame");
        engine.Send("isready");
        if (!WaitFor(engine, "readyok")) return 1;
        engine.Send(std::string("position fen ") + fen);
        engine.Send("go depth " + std::to_string(depth));
        long long nodes = 0, ms = 0;
        std::string line;
        for (;;) {
            if (engine.ReadLine(line, kSearchMs) != 1) {
                std::fprintf(stderr, "ucibench: no best move for %s\n", fen);
                return 1;
            }
            if (line.rfind("bestmove", 0) == 0) break;
            if (line.rfind("info", 0) != 0) continue;
            // The last report that gives the nodes holds the search's totals.
            const long long n = InfoValue(line, "nodes");
            if (n < 0) continue;
            nodes = n;
            ms = std::max(0LL, InfoValue(line, "time"));
        }
        totalNodes += nodes;
        reportedMs += ms;
    }
    const long long wallMs = std::max<long long>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    engine.Stop();
    std::printf("Nodes searched: %lld\n", totalNodes);
    std::printf("Engine time (ms): %lld\n", reportedMs);
    std::printf("Wall time (ms): %lld\n", wallMs);
    std::printf("Nodes/second: %lld\n", totalNodes * 1000 / wallMs);
    return 0;
}
