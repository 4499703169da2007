// bench_name_search DB.krh NAME [RUNS]: times a player search (White name,
// colours ignored, as dbtool find --player) on a native database opened
// read-only: the open, then the median of RUNS searches (default 11), with
// the games found.

#include "databases/HeaderSearchMask.h"
#include "databases/native/NativeGameDatabase.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace talvorn;

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: bench_name_search DB.krh NAME [RUNS]\n");
        return 2;
    }
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 11;
    try {
        const auto opening = std::chrono::steady_clock::now();
        CNativeGameDatabase database;
        database.Open(Utf8ToWide(argv[1]), false, true);
        const double openTime = MillisecondsSince(opening);
        CHeaderSearchMask mask;
        mask.m_white = Utf8ToWide(argv[2]);
        mask.m_ignoreColours = true;
        std::vector<double> times;
        int found = 0;
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            found = database.Search(mask)->GetCount();
            times.push_back(MillisecondsSince(start));
        }
        std::sort(times.begin(), times.end());
        std::printf("games %d, open %.1f ms, search median %.2f ms, found %d\n", database.GetGameCount(), openTime,
                    times[times.size() / 2], found);
    } catch (const CException& error) {
        std::fprintf(stderr, "bench_name_search: %s\n", WideToUtf8(error.GetMessageText()).c_str());
        return 1;
    }
    return 0;
}
