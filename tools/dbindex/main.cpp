// dbindex: writes the position index ("rb0"-"rb2"), the search booster
// ("krb") and the game index ("krgi") of a native database from its games,
// so that position searches read the index instead of replaying the games.
// dbtool import does the same at its end; the program itself never writes
// the position index.

#include "databases/native/PositionIndexBuilder.h"
#include "platform/Exception.h"
#include "platform/FileWriteLock.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace talvorn;

int main(int argc, char** argv)
{
    constexpr char kUsage[] = "usage: dbindex DB.krh [--plies P]   (P: positions within P plies, default 20)\n";
    CheckStandardOutputAtExit("dbindex");
    ToolCommandLine line;
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "dbindex", kUsage, {{"--plies", true}}, line))
        return *end;
    if (line.operands.size() != 1) return PrintUsage(kUsage);
    const char* const path = line.operands[0];
    int plies = kDefaultIndexPlies;
    if (const char* text = line.Value("--plies")) {
        const std::optional<long long> value = ParseNumberArgument("dbindex", "--plies", text, 0, 1000);
        if (!value) return kUsageExitCode;
        plies = static_cast<int>(*value);
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        const PositionIndexCounts counts = [&] {
            try {
                return WritePositionIndex(Utf8ToWide(path), plies, 0, CFileWriteLock::DefaultWait());
            } catch (const CFileBusyException&) {
                std::fprintf(stderr,
                             "dbindex: %s: the position index is being written by another program; waiting "
                             "for it\n",
                             path);
                return WritePositionIndex(Utf8ToWide(path), plies);
            }
        }();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("games %d, positions %d, chains %d, %.2f s\n", counts.games, counts.positions, counts.chains,
                    seconds);
    } catch (const CFileException& error) {
        // The file and the reason: a full disk, a read-only file system.
        std::fprintf(stderr, "dbindex: %s: the position index was not written (%s)\n", path,
                     WideToUtf8(error.GetMessageText()).c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dbindex: %s: %s\n", path, error.what());
        return 1;
    }
    return 0;
}
