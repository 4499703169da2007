// pgngen COUNT SEED OUT.pgn [--online]: writes COUNT random legal games as
// PGN, the same games for the same seed. Players, events and sites come from
// small pools, so that names recur as in real collections; dates, rounds,
// ratings and ECO codes are random. With --online every move carries a clock
// and an evaluation comment ("{ [%eval 0.17] [%clk 0:02:58] }"), as online
// game sites write their games. Meant for import and search benchmarks.

#include "core/chess/AnnotationList.h"
#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <optional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace talvorn;

namespace {

// Draws every choice, from moves to names and dates, from one seeded generator, so the order of
// the draws is part of the output: adding or moving one changes the games that follow. main makes
// a game with RandomGame, turns it into PGN text and writes it before making the next. RandomGame
// plays the moves first, with AddOnlineComments after each one if asked, and fills in the header
// once the result is known.
const wchar_t* const kLastNames[] = {L"Adler",  L"Berg",   L"Castell", L"Dorn",  L"Eklund",    L"Faber",  L"Gruber",
                                     L"Horvat", L"Ilves",  L"Jansen",  L"Kovac", L"Lindqvist", L"Moreau", L"Novak",
                                     L"Orlov",  L"Petrov", L"Quist",   L"Rossi", L"Sandor",    L"Tamm"};
const wchar_t* const kFirstNames[] = {L"Anna",  L"Boris", L"Clara", L"David", L"Elena",
                                      L"Felix", L"Greta", L"Hugo",  L"Irina", L"Jonas"};
const wchar_t* const kEvents[] = {L"Spring Open", L"City Championship", L"Autumn Classic", L"Club Match",
                                  L"Masters",     L"Rapid Cup",         L"Team League",    L"Invitational"};
const wchar_t* const kSites[] = {L"Riverton", L"Eastport", L"Highmoor", L"Lakeside", L"Northgate", L"Oldbridge"};

// The array length is deduced from the argument, so a pool can grow without a count to keep in
// step.
template <class T, size_t N>
const T& Pick(std::mt19937_64& random, const T (&pool)[N])
{
    return pool[random() % N];
}

// Three minutes a side, a few seconds a move; an evaluation that drifts.
void AddOnlineComments(CGame& game, int ply, int clocks[2], int& eval, std::mt19937_64& random)
{
    // Even plies are White's, so index 0 is White's clock and index 1 Black's.
    int& clock = clocks[ply % 2];
    // A move costs 500 to 3999 ms. The floor of one second keeps the clock from reaching zero in a
    // long game.
    clock = std::max(clock - static_cast<int>(500 + random() % 3500), 1000);
    // The remainder is 0 to 40, so the evaluation moves by -20 to 20 each ply.
    eval += static_cast<int>(random() % 41) - 20;
    CAnnotationList annotations;
    annotations.SetClockTime(clock);
    annotations.SetEval(eval, 0, L"");
    // Acts on the current move, so the move must have been entered before this is called.
    game.SetCurrentMoveAnnotations(annotations);
}

CGame RandomGame(std::mt19937_64& random, bool online)
{
    CGame game;
    int eval = 20;
    int clocks[2] = {180000, 180000};
    // Gives 20 to 120 plies; a game that ends on the board is shorter.
    const int plies = 20 + static_cast<int>(random() % 101);
    std::vector<ChessMove> moves;
    // For a game that does not end on the board.
    GameResult result = GameResultFromNumber(static_cast<int>(random() % 3));
    for (int ply = 0; ply < plies; ++ply) {
        CPosition position = game.GetCurrentPosition();
        // Also fills moves for the choice below, where the modulo needs a list that is not empty.
        if (position.GetLegalMoves(moves) == 0) {
            bool check = false;
            bool mate = false;
            const GameResult ended = position.EvaluateResult(true, check, mate);
            // Mate or stalemate on the board overrides the result drawn above.
            if (ended != GameResult::Ongoing) result = ended;
            break;
        }
        game.EnterMove(moves[random() % moves.size()]);
        // The comments use the same generator, so a seed does not give the same moves with
        // --online as without.
        if (online) AddOnlineComments(game, ply, clocks, eval, random);
    }
    CGameHeader header;
    header.m_white = std::wstring(Pick(random, kLastNames)) + L", " + Pick(random, kFirstNames);
    // Draws Black again until the full name differs from White's; a shared last name is allowed.
    do {
        header.m_black = std::wstring(Pick(random, kLastNames)) + L", " + Pick(random, kFirstNames);
    } while (header.m_black == header.m_white);
    const int year = 1950 + static_cast<int>(random() % 74);
    header.m_event.m_name = Pick(random, kEvents);
    header.m_event.m_site = Pick(random, kSites);
    header.m_event.m_date = CDateRecord(year, 0, 0);
    // Days stop at 28, so the date exists in every month.
    header.m_date = CDateRecord(year, 1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
    header.m_round[0] = 1 + static_cast<int>(random() % 11);
    header.m_whiteElo = 2000 + static_cast<int>(random() % 800);
    header.m_blackElo = 2000 + static_cast<int>(random() % 800);
    // Room for a letter from A to E, two digits and the terminating null, as in "B07".
    wchar_t eco[4];
    std::swprintf(eco, 4, L"%lc%02d", static_cast<wint_t>(L'A' + random() % 5), static_cast<int>(random() % 100));
    header.m_eco = eco;
    header.SetResult(result);
    game.SetHeader(header);
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

} // namespace

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("pgngen");
    constexpr char kUsage[] = "usage: pgngen COUNT SEED OUT.pgn [--online]\n";
    ToolCommandLine line;
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "pgngen", kUsage, {{"--online"}}, line))
        return *end;
    const bool online = line.Has("--online");
    if (line.operands.size() != 3) return PrintUsage(kUsage);
    const char* const outPath = line.operands[2];
    const std::optional<long long> count = ParseNumberArgument("pgngen", "COUNT", line.operands[0], 0, 100000000);
    // The seed is parsed only after a good count, so the one check below covers both and the count
    // can be used from there on.
    const std::optional<long long> seed = count
        ? ParseNumberArgument("pgngen", "SEED", line.operands[1], 0, std::numeric_limits<long long>::max())
        : std::nullopt;
    if (!seed) return kUsageExitCode;
    std::mt19937_64 random(static_cast<uint64_t>(*seed));
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "pgngen: cannot write %s\n", outPath);
        return 1;
    }
    // One game is held at a time, so memory use does not grow with the count.
    for (long long i = 0; i < *count; ++i) {
        const std::string text = WideToUtf8(WritePgnGame(RandomGame(random, online)));
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Closing writes out what is still buffered, so a late error such as a full disk shows in the
    // check below, before the count is printed.
    out.close();
    if (!out) {
        std::fprintf(stderr, "pgngen: cannot write %s\n", outPath);
        return 1;
    }
    std::printf("games %lld\n", *count);
    return 0;
}
