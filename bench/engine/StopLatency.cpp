// bench_stop_latency [ROUNDS]: time from "stop" to "bestmove" through
// engine-uci's session, at random moments of infinite, ponder and
// strength-limited (Elo 1000) searches; the time a search on a clock of a
// few dozen milliseconds takes beside its clock; and the time from a
// "ponderhit" on a forced move to its "bestmove". Prints the median and
// maximum of each (the engine's promises on a quiet machine: every short
// clock kept, a forced move played within a few milliseconds of the hit).
#include "tools/engine-uci/UciSession.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace talvorn;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::mutex mutex;
    Clock::time_point bestAt;
    CUciSession session([&](const std::string& line) {
        if (line.rfind("bestmove", 0) == 0) {
            std::lock_guard lock(mutex);
            bestAt = Clock::now();
        }
    });
    if (!session.Load(QUENDRA13_PATH)) return 1;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> moment(20, 400);
    const char* kinds[3] = {"infinite", "ponder", "elo1000"};
    for (int kind = 0; kind < 3; ++kind) {
        session.HandleLine(kind == 2 ? "setoption name UCI_LimitStrength value true"
                                     : "setoption name UCI_LimitStrength value false");
        session.HandleLine("setoption name UCI_Elo value 1000");
        std::vector<double> latencies;
        for (int round = 0; round < rounds; ++round) {
            session.HandleLine("position startpos moves e2e4 e7e5 g1f3 b8c6");
            session.HandleLine(kind == 1 ? "go ponder wtime 60000 btime 60000" : "go infinite");
            std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
            const Clock::time_point stopAt = Clock::now();
            session.HandleLine("stop");
            std::lock_guard lock(mutex);
            latencies.push_back(std::chrono::duration<double, std::milli>(bestAt - stopAt).count());
        }
        std::sort(latencies.begin(), latencies.end());
        std::printf("%-9s rounds %d  median %.2f ms  max %.2f ms\n", kinds[kind], rounds,
                    latencies[latencies.size() / 2], latencies.back());
    }
    session.HandleLine("setoption name UCI_LimitStrength value false");
    const auto timeToBestMove = [&](const char* command, const char* trigger) {
        const Clock::time_point sentAt = Clock::now();
        session.HandleLine(command);
        Clock::time_point from = sentAt;
        if (trigger != nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            from = Clock::now();
            session.HandleLine(trigger);
        }
        session.WaitForBestMove();
        std::lock_guard lock(mutex);
        return std::chrono::duration<double, std::milli>(bestAt - from).count();
    };
    const auto print = [&](const std::string& what, std::vector<double> times, double limit) {
        std::sort(times.begin(), times.end());
        const auto over = std::count_if(times.begin(), times.end(), [&](double t) { return t >= limit; });
        std::printf("%-22s rounds %zu  median %.2f ms  max %.2f ms  at or over %.0f ms: %td\n", what.c_str(),
                    times.size(), times[times.size() / 2], times.back(), limit, over);
    };
    struct ShortClock {
        int clock, increment;
    };
    for (const ShortClock c : {ShortClock{24, 20}, ShortClock{53, 20}, ShortClock{200, 2}}) {
        const std::string go = "go wtime " + std::to_string(c.clock) + " btime " + std::to_string(c.clock) + " winc " +
            std::to_string(c.increment) + " binc " + std::to_string(c.increment);
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            session.HandleLine("position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9");
            times.push_back(timeToBestMove(go.c_str(), nullptr));
        }
        print("clock " + std::to_string(c.clock) + "+" + std::to_string(c.increment) + " ms", times, c.clock);
    }
    std::vector<double> hits;
    for (int round = 0; round < std::min(rounds, 10); ++round) {
        session.HandleLine("position fen 5rk1/pppb1p1p/2n1p1pQ/8/3P4/2P1P2N/PP4PP/r6K w - - 0 1");
        hits.push_back(timeToBestMove("go ponder wtime 600000 btime 600000", "ponderhit"));
    }
    print("ponderhit, forced move", hits, 250);
    session.HandleLine("quit");
    return 0;
}
