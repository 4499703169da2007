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
#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace talvorn;

namespace {

// Turns the games of a PGN file into sorted opening book entries, or lists the entries a book
// holds for one position. The first operand picks the command, which is why both commands expect
// three operands. Building passes the opening moves of each usable game, as coordinate text, to a
// builder that is asked for its entries once all games are in. Showing checks the file's length,
// sets the position on the engine's global board, and then visits the file for entries with the
// same key and check byte. The board must be set first, because the key, the check byte and the
// legality test depend on it.
constexpr char kUsage[] = "usage: quendra-book build PGN OUT [--max-ply N] [--min-games N]\n"
                          "       quendra-book show BOOK \"<FEN>\"\n";

int Usage() { return PrintUsage(kUsage); }

// Leaves *value alone when the text is refused, so the caller's default survives. Both limits are
// int, so a number between them fits the cast.
bool ParseCount(const char* name, const char* text, int low, int high, int* value)
{
    const std::optional<long long> parsed = ParseNumberArgument("quendra-book", name, text, low, high);
    if (parsed) *value = static_cast<int>(*parsed);
    return parsed.has_value();
}

// A book is a count of entries and then whole entries in ascending key order,
// the order every book is written in; a file of another length is no book (a
// junk file would show no entries at all). A count that disagrees with the
// length is told: the entries the file holds are shown, as the engine uses
// them.
bool HasBookLength(const char* path)
{
    CFile file;
    file.Open(Utf8ToWide(path), CFile::modeRead);
    const uint64_t length = file.GetLength();
    // The length is compared with 4 first because the subtraction is unsigned and would wrap for a
    // shorter file. A file of exactly 4 bytes passes as a book without entries.
    if (length < 4 || (length - 4) % quendra::kBookEntryBytes != 0) return false;
    unsigned char head[4] = {};
    if (file.Read(head, sizeof head) != sizeof head) return false;
    // The count is stored lowest byte first: 03 00 00 00 reads as 3. The top byte is widened
    // before its shift, since a value of 0x80 or more would reach the sign bit of an int.
    const uint64_t count = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint64_t>(head[3]) << 24;
    const uint64_t entries = (length - 4) / quendra::kBookEntryBytes;
    if (count != entries)
        std::fprintf(stderr, "quendra-book: warning: %s counts %llu entries and holds %llu\n", path,
                     static_cast<unsigned long long>(count), static_cast<unsigned long long>(entries));
    return true;
}

// The result as White's share of the point. A game without a decided result falls under the
// default and counts like a draw.
double WhiteScore(GameResult result)
{
    switch (result) {
    case GameResult::WhiteWins: return 1.0;
    case GameResult::BlackWins: return 0.0;
    default: return 0.5;
    }
}

int Build(const ToolCommandLine& line)
{
    if (line.operands.size() != 3) return Usage();
    const char* const output = line.operands[2];
    int maxPly = 30, minGames = 2;
    // main declares only two options, so a name other than --max-ply can only be --min-games.
    for (const auto& [name, value] : line.options) {
        if (name == "--max-ply") {
            if (!ParseCount("--max-ply", value, 1, 390, &maxPly)) return kUsageExitCode;
        } else if (!ParseCount("--min-games", value, 1, 1000000000, &minGames)) {
            return kUsageExitCode;
        }
    }
    const auto begin = std::chrono::steady_clock::now();
    const CMappedPgnFile input(line.operands[1]);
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
        // One fault drops the whole game, including the sound moves before it. This comes before
        // the set-up test, so a damaged game from a set-up position still counts as an error.
        if (parts.badStart || parts.unresolvedMoves || game.cutShort) {
            ++errors;
            return;
        }
        // Games from a set-up position add nothing to a book of the start.
        if (parts.setUp) return;
        moves.clear();
        // Caps the list at maxPly: with the default of 30, a game of 80 plies gives its first 30
        // and a game of 12 gives all 12.
        const int count = std::min(parts.mainLine.GetSize(), maxPly);
        for (int i = 0; i < count; ++i) {
            text.clear();
            FormatCoordinateMove(text, parts.mainLine[i].GetMove());
            moves.push_back(WideToUtf8(text));
        }
        // A result below the number of moves handed over counts the game as an error, but the
        // build goes on.
        if (builder.AddGame(moves, WhiteScore(parts.header.GetResult())) < count) ++errors;
    });
    int positions = 0;
    // The minimum is applied only now, when all games are in. With a minimum of 2, a move played
    // in three games is kept and one played in a single game is dropped.
    const std::vector<quendra::QcsBookEntry> entries = builder.Entries(minGames, &positions);
    if (!quendra::WriteBookFile(output, entries)) {
        std::fprintf(stderr, "quendra-book: cannot write %s\n", output);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::fprintf(stderr, "%.3f s\n", seconds);
    std::printf("games %d, errors %d, positions %d, entries %zu\n", games, errors, positions, entries.size());
    // Damaged games show only in the errors total; the exit status stays 0 once the book is
    // written.
    return 0;
}

int Show(const ToolCommandLine& line)
{
    if (line.operands.size() != 3 || !line.options.empty()) return Usage();
    const char* const path = line.operands[1];
    if (!HasBookLength(path)) {
        std::fprintf(stderr, "quendra-book: %s is not a book file\n", path);
        return 1;
    }
    quendra::NewGameRecord();
    // A text without both kings leaves the start position: refuse it here.
    const char* fen = line.operands[2];
    // Only the field before the first space is searched for kings, because the castling field, as
    // in KQkq, holds the same letters. Without a space the whole text is taken as the placement.
    const char* placementEnd = std::strchr(fen, ' ');
    const std::string placement(fen, placementEnd ? placementEnd : fen + std::strlen(fen));
    const bool kings = placement.find('K') != std::string::npos && placement.find('k') != std::string::npos;
    if (!kings || quendra::ParsePositionText(fen) != 1) {
        const char* reason = kings ? quendra::SetUpRefusalReason() : "a side without a king";
        std::fprintf(stderr, "quendra-book: the position was refused%s%s\n", *reason ? ": " : "", reason);
        return 1;
    }
    // Taken after the position is set up, since both values describe what is on the board now.
    const int side = quendra::g_board.sideToMove;
    const uint32_t key = quendra::BookKeyOfPosition(side);
    const uint8_t checkByte = quendra::BookCheckByteOfPosition();
    int shown = 0;
    std::string listed;
    bool ordered = true;
    uint32_t previousKey = 0;
    // The order test comes before the filter, so it covers the entries of other positions too.
    // Equal neighbouring keys are in order, as one position can have several moves.
    const bool read = quendra::VisitBookFileEntries(path, [&](const quendra::QcsBookEntry& e) {
        ordered = ordered && e.key >= previousKey;
        previousKey = e.key;
        // Different positions can share a 32-bit key, so the upper byte of check must match as
        // well.
        if (e.key != key || (e.check >> 8) != checkByte) return;
        // The low 12 bits of the move word are the move and the next three its class, so 0x1000
        // adds class 1. In check, the low five bits are the weight and the three above them mark a
        // reduced entry.
        quendra::EngineMove move = static_cast<quendra::EngineMove>(e.move & 0xFFF);
        const bool legal = quendra::ValidateMove(&move) != 0;
        std::string moveText = quendra::MoveToText(move);
        while (!moveText.empty() && moveText.back() == ' ')
            moveText.pop_back();
        char line[96];
        std::snprintf(line, sizeof line, "%s class %d weight %d%s%s\n", moveText.c_str(), (e.move >> 12) & 7,
                      e.check & 31, (e.check & 0xE0) ? " reduced" : "", legal ? "" : " (not a move here)");
        // Lines are held back until the whole file has been read and found in order, so a refused
        // book prints no entries.
        listed += line;
        ++shown;
    });
    if (!read) {
        std::fprintf(stderr, "quendra-book: cannot read %s\n", path);
        return 1;
    }
    if (!ordered) {
        std::fprintf(stderr, "quendra-book: %s is not a book file (its entries are out of order)\n", path);
        return 1;
    }
    std::fputs(listed.c_str(), stdout);
    // A position without entries is not a failure: it prints a count of 0 and exits with 0.
    std::printf("key %08x check %02x, entries %d\n", key, checkByte, shown);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("quendra-book");
    ToolCommandLine line;
    if (const std::optional<int> end =
            ReadToolCommandLine(argc, argv, "quendra-book", kUsage, {{"--max-ply", true}, {"--min-games", true}}, line))
        return *end;
    try {
        const std::string command = line.operands.empty() ? "" : line.operands[0];
        if (command == "build") return Build(line);
        if (command == "show") return Show(line);
    } catch (const CException& error) {
        std::fprintf(stderr, "quendra-book: %s\n", error.what());
        return 1;
    }
    // Reached when the command is absent or is neither build nor show.
    return Usage();
}
