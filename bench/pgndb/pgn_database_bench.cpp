// bench_pgn_database [FILE.pgn] [RUNS]: times what the program does with a
// large PGN database (default ../shared/data/pgn/masters.pgn), opened
// read-only as the program opens a file it may not write: the open, sorting
// the games list by a column not sorted before, by a second column, the
// reversal of a sorted list, a name filter, and position searches (what the
// book pane's Lookup runs). Each figure is the median of RUNS (default 5),
// wall time and CPU time. When pgn-extract is installed, the same searches
// by it are timed for comparison. Ends with the process's peak memory.

#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "databases/HeaderSearchMask.h"
#include "databases/pgn/PgnGameDatabase.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace talvorn;

namespace {

constexpr const char* kPeer = "/usr/games/pgn-extract";

// Sums user and system time over all threads of this process, so a figure above the wall time
// means that work ran in parallel.
double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// RUSAGE_CHILDREN counts only children that have ended and been waited for. std::system waits for
// its command, so the difference taken around such a call holds that command's time.
double ChildCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Takes its own copy to sort. An even count gives the upper of the two middle values: of 4 values,
// index 2, the third smallest. The list must not be empty, which main ensures by asking for at
// least one run.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs prepare (untimed) then work `runs` times; prints the medians.
void Time(const char* what, int runs, const std::function<void()>& prepare, const std::function<std::string()>& work,
          bool child = false)
{
    std::vector<double> wall, cpu;
    // Only the last run's text is kept and printed; the runs are expected to agree.
    std::string result;
    for (int run = 0; run < runs; ++run) {
        prepare();
        // The choice of CPU clock must be the same here and after the work, since the two clocks
        // count different processes and their difference would mean nothing.
        const double cpuStart = child ? ChildCpuSeconds() : CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        result = work();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(((child ? ChildCpuSeconds() : CpuSeconds()) - cpuStart) * 1000);
    }
    std::printf("%-44s %9.1f ms wall %9.1f ms CPU   %s\n", what, Median(wall), Median(cpu), result.c_str());
}

// Plays the moves through the PGN reader and returns the position at the end of the main line. The
// added \" *\" is the result mark that ends a PGN game, so callers pass the moves alone: \"1. e4\"
// gives the position after White's first move.
CPosition PositionAfter(const wchar_t* moves)
{
    CGame game;
    if (!ParsePgnGame(std::wstring(moves) + L" *", &game)) throw CInvalidArgException(L"bad moves");
    game.GoToLineEnd();
    return game.GetCurrentPosition();
}

std::string Count(const CGameIndexList& list) { return std::to_string(list.GetCount()) + " games"; }

// VmHWM is the kernel's high-water mark of resident memory, in kB. The prefix is 6 characters
// long, so the number is parsed from there, with atol skipping the blanks. Gives -1 when the line
// is not found.
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : std::string(TALVORN_SOURCE_DIR) + "/../shared/data/pgn/masters.pgn";
    // atoi gives 0 for text that is no number, which the lower bound turns into one run.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (!std::filesystem::exists(path)) {
        std::printf("bench_pgn_database: skipped, %s is absent (the shared data is not here)\n", path.c_str());
        // Absent data counts as success, so a checkout without the shared folder does not fail
        // here.
        return 0;
    }
    try {
        std::unique_ptr<CPGNGameDatabase> database;
        const auto open = [&] {
            // The old database is released before the new one is built; otherwise two would be in
            // memory at once and raise the peak printed at the end.
            database.reset();
            database = std::make_unique<CPGNGameDatabase>();
            database->Open(Utf8ToWide(path), false, true);
        };
        // Reads the pointer at each call, because open replaces the database between runs.
        auto all = [&] { return CAllGamesList(database.get()); };

        Time(
            "open (read-only, index rebuilt)", runs, [] {},
            [&] {
                // From the second run on, the time also includes releasing the database of the run
                // before.
                open();
                return std::to_string(database->GetGameCount()) + " games";
            });
        // Opening again before each run throws away the keys the last run read, so every run is a
        // first sort.
        Time("sort by White, first sort after the open", runs, open,
             [&] { return Count(*database->SortListByColumn(all(), kColumnWhite, true)); });
        // Each column reads its keys on its own first sort: open and sort by White before each run.
        Time(
            "sort by Event, a second column (first sort of it)", runs,
            [&] {
                open();
                database->SortListByColumn(all(), kColumnWhite, true);
            },
            [&] { return Count(*database->SortListByColumn(all(), kColumnEvent, true)); });
        // Nothing is reopened: this relies on the measurement just above having left a database
        // already sorted by Event, so it must stay after it.
        Time(
            "sort by Event again", runs, [] {},
            [&] { return Count(*database->SortListByColumn(all(), kColumnEvent, true)); });
        const auto sorted = database->SortListByColumn(all(), kColumnYear, false);
        Time(
            "reverse a sorted list", runs, [] {},
            [&] {
                // Each run reverses a fresh copy, so the sorted list stays as it was; the time
                // includes the copying.
                CGameNumberArray copy(*sorted);
                std::reverse(copy.Numbers().begin(), copy.Numbers().end());
                return Count(copy);
            });

        CHeaderSearchMask name;
        name.m_white = L"Kasparov";
        name.m_ignoreColours = true;
        Time(
            "name filter (Kasparov, either colour)", runs, [] {}, [&] { return Count(*database->Search(name)); });

        // The same line in two notations: moves, with numbers, goes to PositionAfter, and san,
        // without them, to the file given to pgn-extract. Each label must begin with \"position
        // search \", as its first 16 characters are cut off below.
        struct Line {
            const char* what;
            const wchar_t* moves;
            const char* san;
        };
        const Line lines[] = {
            {"position search 1. e4", L"1. e4", "e4"},
            {"position search Ruy Lopez after 3...a6", L"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", "e4 e5 Nf3 Nc6 Bb5 a6"},
            {"position search Najdorf after 5...a6", L"1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6",
             "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6"},
        };
        for (const Line& line : lines) {
            CHeaderSearchMask mask;
            mask.m_positionSearch = true;
            // The moves are parsed before the timing, so only the search itself is measured.
            mask.m_position = PositionAfter(line.moves);
            Time(
                line.what, runs, [] {}, [&] { return Count(*database->Search(mask)); });
        }

        if (::access(kPeer, X_OK) == 0) {
            const std::string folder = std::filesystem::temp_directory_path().string();
            const std::string out = folder + "/bench_pgn_database_peer.pgn";
            // Runs pgn-extract through the shell and counts the games it wrote by their Event tag
            // lines. This count is part of the timed work, so it adds to the wall time but not to
            // the CPU time, which is the children's alone.
            auto peer = [&](const std::string& arguments) {
                const std::string command =
                    std::string(kPeer) + " -s " + arguments + " -o" + out + " \"" + path + "\" 2>/dev/null";
                if (std::system(command.c_str()) != 0) return std::string("failed");
                std::ifstream found(out);
                int games = 0;
                for (std::string text; std::getline(found, text);)
                    games += text.rfind("[Event ", 0) == 0;
                return std::to_string(games) + " games";
            };
            Time(
                "pgn-extract name filter (-Tp Kasparov)", runs, [] {}, [&] { return peer("-TpKasparov"); }, true);
            for (const Line& line : lines) {
                const std::string variations = folder + "/bench_pgn_database_line.txt";
                // The stream is a temporary that closes at the end of this statement, so the line
                // is on file before pgn-extract opens it.
                std::ofstream(variations) << line.san << "\n";
                // Skipping 16 characters turns \"position search 1. e4\" into \"1. e4\".
                Time((std::string("pgn-extract -x ") + (line.what + 16)).c_str(), runs, [] {},
                     [&] { return peer("-x" + variations); }, true);
            }
            std::filesystem::remove(out);
        } else {
            std::printf("pgn-extract is not installed: no comparison\n");
        }
        // This is the peak over all measurements together, without the memory of pgn-extract,
        // which runs as a separate process.
        std::printf("peak memory of this process: %.1f MB\n", static_cast<double>(PeakKilobytes()) / 1024);
    } catch (const CException& error) {
        std::fprintf(stderr, "bench_pgn_database: %s\n", WideToUtf8(error.GetMessageText()).c_str());
        return 1;
    }
    return 0;
}
