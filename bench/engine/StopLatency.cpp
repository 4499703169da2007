// bench_stop_latency [ROUNDS]: time from "stop" to "bestmove" through
// engine-uci's session, at random moments of infinite, ponder and
// strength-limited (Elo 1000) searches; prints the median and maximum.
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
    session.HandleLine("quit");
    return 0;
}
