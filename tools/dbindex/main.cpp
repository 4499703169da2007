// dbindex: writes the position index ("rb0"-"rb2"), the search booster
// ("krb") and the game index ("krgi") of a native database from its games,
// for tests and benchmarks of position searches. The program itself never
// writes the position index.

#include "databases/native/PositionIndexBuilder.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using namespace talvorn;

int main(int argc, char** argv)
{
    constexpr char kUsage[] = "usage: dbindex DB.krh [--plies P]   (P: positions within P plies, default 20)\n";
    if (const std::optional<int> end = AnswerHelpOrUnknownOption(argc, argv, "dbindex", kUsage, {{"--plies", true}}))
        return *end;
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--plies") == 0)) return PrintUsage(kUsage);
    int plies = 20;
    if (argc == 4) {
        const std::optional<long long> value = ParseNumberArgument("dbindex", "--plies", argv[3], 0, 1000);
        if (!value) return kUsageExitCode;
        plies = static_cast<int>(*value);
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
