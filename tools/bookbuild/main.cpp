// bookbuild OUT.vtg FILE.pgn [--plies N] [--min-games N]
//
// Builds a tree-format book from the games of a PGN file: every position of
// each game's first N plies (default 30) with the games that reached it,
// their results and the players' ratings, and the moves played from it.
// Positions and moves of fewer than --min-games games (default 1) are left
// out. Writes OUT.vtg with its .vto and .vtb files and prints
// "positions P, games G".
//
// Exit codes: 0 written, 1 the PGN file cannot be read or the book cannot be
// written, 2 bad arguments.

#include "core/pgn/MappedPgnFile.h"
#include "databases/books/PagedBookBuilder.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

using namespace talvorn;

namespace {

bool ParseCount(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc() && at == end && value >= 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: bookbuild OUT.vtg FILE.pgn [--plies N] [--min-games N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    PagedBookBuildOptions options;
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        int* target = std::strcmp(argv[i], "--plies") == 0 ? &options.m_maxPlies
            : std::strcmp(argv[i], "--min-games") == 0     ? &options.m_minGames
                                                           : nullptr;
        if (target == nullptr || !ParseCount(argv[i + 1], *target)) return Usage();
    }
    // A device, pipe or folder may never end: only regular files are read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(argv[2], error)) {
        std::fprintf(stderr, "bookbuild: %s is not a regular file\n", argv[2]);
        return 1;
    }
    try {
        const CMappedPgnFile input(argv[2]);
        CPagedBookBuilder builder(options);
        builder.AddPgnBytes(input.Bytes());
        const size_t positions = builder.Write(Utf8ToWide(argv[1]));
        std::printf("positions %zu, games %d\n", positions, builder.GetGameCount());
        return 0;
    } catch (const CException& failure) {
        std::fprintf(stderr, "bookbuild: %s\n", WideToUtf8(failure.GetMessageText()).c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bookbuild: %s\n", failure.what());
    }
    return 1;
}
