// quendra-book: builds the Quendra engine's opening book from the games of a
// PGN file, and shows the book entries of a position.
//
//   quendra-book build PGN OUT [--max-ply N] [--min-games N]
//   quendra-book show BOOK "<FEN>"

#include "core/chess/CoordinateMove.h"
#include "core/pgn/MappedPgnFile.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/PositionSetUp.h"
#include "engines/quendra/bookwriter/BookWriter.h"
#include "platform/Utf8.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace talvorn;

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: quendra-book build PGN OUT [--max-ply N] [--min-games N]\n"
                 "       quendra-book show BOOK \"<FEN>\"\n");
    return 2;
}

bool ParseCount(const char* text, int low, int high, int* value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

double WhiteScore(GameResult result)
{
    switch (result) {
    case GameResult::WhiteWins: return 1.0;
    case GameResult::BlackWins: return 0.0;
    default: return 0.5;
    }
}

int Build(int argc, char** argv)
{
    if (argc < 4) return Usage();
    int maxPly = 30, minGames = 2;
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "--max-ply") == 0) {
            if (!ParseCount(argv[i + 1], 1, 390, &maxPly)) return Usage();
        } else if (std::strcmp(argv[i], "--min-games") == 0) {
            if (!ParseCount(argv[i + 1], 1, 1000000000, &minGames)) return Usage();
        } else {
            return Usage();
        }
    }
    // A device, pipe or folder may never end: only regular files are read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(argv[2], error)) {
        std::fprintf(stderr, "quendra-book: %s is not a regular file\n", argv[2]);
        return 1;
    }
    const auto begin = std::chrono::steady_clock::now();
    const CMappedPgnFile input(argv[2]);
    quendra::BookBuilder builder(maxPly);
    int games = 0, errors = 0;
    std::vector<std::string> moves;
    std::wstring text;
    ReadPgnFileGameTrees(input.Bytes(), [&](PgnStreamGame&& game) {
        ++games;
        if (game.rejected) {
            ++errors;
            return;
        }
        PgnGameParts parts;
        BuildPgnGame(game.tree, parts);
        if (parts.badStart || parts.unresolvedMoves || game.cutShort) {
            ++errors;
            return;
        }
        // Games from a set-up position add nothing to a book of the start.
        if (parts.setUp) return;
        moves.clear();
        const int count = std::min(parts.mainLine.GetSize(), maxPly);
        for (int i = 0; i < count; ++i) {
            text.clear();
            FormatCoordinateMove(text, parts.mainLine[i].GetMove());
            moves.push_back(WideToUtf8(text));
        }
        if (builder.AddGame(moves, WhiteScore(parts.header.GetResult())) < count) ++errors;
    });
    int positions = 0;
    const std::vector<quendra::QcsBookEntry> entries = builder.Entries(minGames, &positions);
    if (!quendra::WriteBookFile(argv[3], entries)) {
        std::fprintf(stderr, "quendra-book: cannot write %s\n", argv[3]);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::fprintf(stderr, "%.3f s\n", seconds);
    std::printf("games %d, errors %d, positions %d, entries %zu\n", games, errors, positions, entries.size());
    return 0;
}

int Show(int argc, char** argv)
{
    if (argc != 4) return Usage();
    std::error_code error;
    if (!std::filesystem::is_regular_file(argv[2], error)) {
        std::fprintf(stderr, "quendra-book: %s is not a regular file\n", argv[2]);
        return 1;
    }
    quendra::NewGameRecord();
    // A text without both kings leaves the start position: refuse it here.
    const char* fen = argv[3];
    const char* placementEnd = std::strchr(fen, ' ');
    const std::string placement(fen, placementEnd ? placementEnd : fen + std::strlen(fen));
    const bool kings = placement.find('K') != std::string::npos && placement.find('k') != std::string::npos;
    if (!kings || quendra::ParsePositionText(fen) != 1) {
        const char* reason = kings ? quendra::SetUpRefusalReason() : "a side without a king";
        std::fprintf(stderr, "quendra-book: the position was refused%s%s\n", *reason ? ": " : "", reason);
        return 1;
    }
    const int side = quendra::g_board.sideToMove;
    const uint32_t key = quendra::BookKeyOfPosition(side);
    const uint8_t checkByte = quendra::BookCheckByteOfPosition();
    int shown = 0;
    const bool read = quendra::VisitBookFileEntries(argv[2], [&](const quendra::QcsBookEntry& e) {
        if (e.key != key || (e.check >> 8) != checkByte) return;
        quendra::EngineMove move = static_cast<quendra::EngineMove>(e.move & 0xFFF);
        const bool legal = quendra::ValidateMove(&move) != 0;
        std::string moveText = quendra::MoveToText(move);
        while (!moveText.empty() && moveText.back() == ' ')
            moveText.pop_back();
        std::printf("%s class %d weight %d%s%s\n", moveText.c_str(), (e.move >> 12) & 7, e.check & 31,
                    (e.check & 0xE0) ? " reduced" : "", legal ? "" : " (not a move here)");
        ++shown;
    });
    if (!read) {
        std::fprintf(stderr, "quendra-book: cannot read %s\n", argv[2]);
        return 1;
    }
    std::printf("key %08x check %02x, entries %d\n", key, checkByte, shown);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "build") == 0) return Build(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "show") == 0) return Show(argc, argv);
    return Usage();
}
