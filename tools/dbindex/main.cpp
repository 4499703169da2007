// dbindex: writes the position index ("rb0"-"rb2"), the search booster
// ("krb") and the game index ("krgi") of a native database from its games,
// for tests and benchmarks of position searches. The program itself never
// writes the position index.

#include "databases/native/PositionIndexBuilder.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using namespace talvorn;

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--plies") == 0)) {
        std::fprintf(stderr, "usage: dbindex DB.krh [--plies P]   (P: positions within P plies, default 20)\n");
        return 2;
    }
    int plies = 20;
    if (argc == 4) {
        char* end = nullptr;
        const long value = std::strtol(argv[3], &end, 10);
        if (*end != '\0' || value < 0 || value > 1000) {
            std::fprintf(stderr, "dbindex: --plies takes a number from 0 to 1000\n");
            return 2;
        }
        plies = static_cast<int>(value);
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        const PositionIndexCounts counts = WritePositionIndex(Utf8ToWide(argv[1]), plies);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("games %d, positions %d, chains %d, %.2f s\n", counts.games, counts.positions, counts.chains,
                    seconds);
    } catch (const CFileException& error) {
        std::fprintf(stderr, "dbindex: %s: cannot read or write the database (%s)\n", argv[1],
                     WideToUtf8(error.m_fileName).c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dbindex: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
