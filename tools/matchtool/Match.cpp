/*
 * Plays a game by sending each engine the moves so far and its clock, then waiting for its
 * "bestmove". The position kept here decides legality and the end of the game, so an engine's own
 * claims about the result play no part. A failure to start, a crash, a hang, an overstepped clock
 * or an illegal move loses the game for the engine at fault and is recorded as the termination.
 * The finished record can then be turned into PGN text, and results into a score line.
 */
#include "tools/matchtool/Match.h"

#include "core/chess/MoveNode.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnReader.h"
#include "engineplay/EngineChess.h"
#include "platform/Utf8.h"
#include "tools/matchtool/EngineProcess.h"

#include <chrono>
#include <cstdio>

namespace talvorn {

namespace {

using Clock = std::chrono::steady_clock;
// Generous: an engine may set up large tables before it answers "readyok".
constexpr int kHandshakeMs = 60000;
// Extra waiting time beyond the clock, which separates a late answer from a hang. With 500 ms
// left, an answer after 800 ms is read and loses on time; silence for 1500 ms gets the engine
// killed.
constexpr int kGraceMs = 1000;

// Gives the form UCI expects, such as "e7e8q". Trailing spaces are cut because spaces separate the
// moves in the "position" command.
std::string CoordinateText(ChessMove move)
{
    std::wstring text;
    AppendCoordinateMove(text, move);
    std::string out = WideToUtf8(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Starts the engine and waits for "uciok" and "readyok"; the name from "id name".
bool StartEngine(CEngineProcess& process, const MatchEngine& engine, std::string& name)
{
    // A configured name wins; the engine's "id name" is used only when this is empty.
    name = engine.name;
    if (!process.Start(engine.command) || !process.Send("uci")) return false;
    std::string line;
    for (;;) {
        // The limit applies to each line, not to the whole handshake: every line the engine prints
        // starts it anew.
        if (process.ReadLine(line, kHandshakeMs) != 1) return false;
        if (line.rfind("id name ", 0) == 0 && name.empty()) name = line.substr(8);
        if (line == "uciok") break;
    }
    // Options go out after "uciok" and before "isready", so "readyok" also confirms that the
    // engine has dealt with them.
    for (const auto& [option, value] : engine.options)
        process.Send("setoption name " + option + " value " + value);
    process.Send("ucinewgame");
    process.Send("isready");
    for (;;) {
        if (process.ReadLine(line, kHandshakeMs) != 1) return false;
        if (line == "readyok") return true;
    }
}

} // namespace

// Index 0 is White and 1 is Black in all the arrays, so wins[1 - side] is the result when that
// side loses. The processes are locals: their destructors end an engine still running on the early
// return, while the later returns go through finish, which stops both.
PlayedGame PlayMatchGame(const MatchEngine& white, const MatchEngine& black, const OpeningLine& opening,
                         const TimeControl& timeControl)
{
    PlayedGame game;
    game.opening = opening.text;
    game.timeControl = TimeControlTag(timeControl);
    CEngineProcess processes[2];
    const MatchEngine* engines[2] = {&white, &black};
    std::string names[2];
    const char* wins[2] = {"1-0", "0-1"};
    for (int side = 0; side < 2; ++side) {
        if (!StartEngine(processes[side], *engines[side], names[side])) {
            game.white = names[0].empty() ? white.command.front() : names[0];
            game.black = names[1].empty() ? black.command.front() : names[1];
            game.result = wins[1 - side];
            game.termination = (side == 0 ? "White" : "Black") + std::string(" engine did not start");
            return game;
        }
    }
    game.white = names[0];
    game.black = names[1];
    CPosition position;
    position.SetStartPosition();
    // The opening moves count as part of the game: they go into the record and are sent to the
    // engines, but use no clock time.
    for (ChessMove move : opening.moves) {
        game.moves.push_back(move);
        PlayMove(position, move);
    }
    int64_t clock[2] = {timeControl.baseMs, timeControl.baseMs};
    std::string moveList;
    for (ChessMove move : game.moves)
        moveList += " " + CoordinateText(move);
    // Stopping is harmless for an engine that was already killed for hanging.
    auto finish = [&](const char* result, const std::string& termination) {
        game.result = result;
        game.termination = termination;
        for (CEngineProcess& p : processes)
            p.Stop();
        return game;
    };
    for (;;) {
        ChessMove legal[kMaxMoves];
        const int count = CollectLegalMoves(position, legal);
        // Tested before the draw rules, so a mate delivered on the hundredth reversible ply still
        // wins. The side to move is the one that is mated.
        if (count == 0)
            return position.IsInCheck() ? finish(wins[1 - position.GetSetup().sideToMove], "checkmate")
                                        : finish("1/2-1/2", "stalemate");
        if (position.IsThreefoldRepetition()) return finish("1/2-1/2", "threefold repetition");
        // Counted in plies: 100 are fifty moves by each side.
        if (position.GetSetup().reversiblePlies >= 100) return finish("1/2-1/2", "fifty-move rule");
        if (position.IsInsufficientMaterial()) return finish("1/2-1/2", "insufficient material");
        const int side = position.GetSetup().sideToMove == 0 ? 0 : 1;
        const char* who = side == 0 ? "White" : "Black";
        CEngineProcess& engine = processes[side];
        // The whole game is sent from the start position each turn, which lets the engine see
        // repetitions that a bare position would hide.
        engine.Send("position startpos" + (moveList.empty() ? std::string() : " moves" + moveList));
        const Clock::time_point started = Clock::now();
        engine.Send("go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) + " winc " +
                    std::to_string(timeControl.incrementMs) + " binc " + std::to_string(timeControl.incrementMs));
        std::string best;
        for (;;) {
            const int64_t waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
            // Worked out anew for each line, so a stream of "info" lines cannot extend the time.
            // With 10000 ms on the clock and 3000 ms waited, 8000 ms are left.
            const int64_t left = clock[side] + kGraceMs - waited;
            std::string line;
            const int got = left > 0 ? engine.ReadLine(line, static_cast<int>(left)) : 0;
            if (got < 0) return finish(wins[1 - side], std::string(who) + " engine crashed");
            if (got == 0) {
                engine.Kill();
                return finish(wins[1 - side], std::string(who) + " engine hung (no move, killed)");
            }
            if (line.rfind("bestmove", 0) == 0) {
                // Nine characters cover "bestmove" and its space. A bare "bestmove" leaves this
                // empty and ends as an illegal move.
                best = line.size() > 9 ? line.substr(9) : "";
                break;
            }
        }
        const int64_t used = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        clock[side] -= used;
        // Checked before the increment is added, so the increment cannot rescue an overstepped
        // clock. A move of 300 ms at 10+0.1 takes 10000 to 9700 and then to 9800.
        if (clock[side] < 0) return finish(wins[1 - side], std::string(who) + " lost on time");
        clock[side] += timeControl.incrementMs;
        // Cuts off a ponder move: "e2e4 ponder e7e5" becomes "e2e4".
        const size_t end = best.find(' ');
        const std::string moveText = best.substr(0, end);
        std::string_view rest(moveText.c_str(), moveText.size());
        ChessMove move;
        // The order matters: the move is tested only once the text has been read into it.
        if (moveText.size() < 4 || !ReadEngineMove(rest, move) || move.IsNull() || !position.IsLegalMove(move))
            return finish(wins[1 - side], std::string(who) + " played an illegal move: " + moveText.substr(0, 16));
        game.moves.push_back(move);
        PlayMove(position, move);
        moveList += " " + CoordinateText(move);
    }
}

std::string TimeControlTag(const TimeControl& timeControl)
{
    const auto seconds = [](int ms) {
        std::string text = std::to_string(ms / 1000);
        if (ms % 1000 != 0) {
            char fraction[8];
            std::snprintf(fraction, sizeof fraction, ".%03d", ms % 1000);
            text += fraction;
            // The remainder is not zero, so a digit other than 0 stops this loop before the point.
            // 50 ms goes from "0.050" to "0.05".
            while (text.back() == '0')
                text.pop_back();
        }
        return text;
    };
    return seconds(timeControl.baseMs) + "+" + seconds(timeControl.incrementMs);
}

// Replays the moves from the start position into a main line and lets the PGN writer produce the
// text. The time control is then inserted just before the blank line that closes the tag section,
// and is left out when it is empty or that place is not found.
std::string MatchGameToPgn(const PlayedGame& game, int round)
{
    PgnGameParts parts;
    parts.start.SetStartPosition();
    SetPgnTag(L"Event", L"matchtool", parts.header);
    SetPgnTag(L"Round", std::to_wstring(round), parts.header);
    SetPgnTag(L"White", Utf8ToWide(game.white), parts.header);
    SetPgnTag(L"Black", Utf8ToWide(game.black), parts.header);
    SetPgnTag(L"Result", Utf8ToWide(game.result), parts.header);
    SetPgnTag(L"Termination", Utf8ToWide(game.termination), parts.header);
    CPosition position = parts.start;
    for (ChessMove move : game.moves) {
        CMoveNode node(move);
        CMoveUndo undo;
        position.PlayMove(node, undo, true);
        parts.mainLine.AppendNode(std::move(node));
    }
    std::wstring text;
    WritePgnGameParts(text, parts);
    // The game header keeps whole seconds: the tag goes in as played, with
    // the tenths of a "10+0.1", at the end of the tag section.
    if (const size_t tagsEnd = text.find(L"]\n\n"); !game.timeControl.empty() && tagsEnd != std::wstring::npos)
        text.insert(tagsEnd + 2, L"[TimeControl \"" + Utf8ToWide(game.timeControl) + L"\"]\n");
    return WideToUtf8(text);
}

std::string ScoreLine(const std::string& a, const std::string& b, int wins, int losses, int draws)
{
    const int games = wins + losses + draws;
    char ratio[32];
    // A draw counts half: 3 wins, 1 loss and 2 draws give 4 / 6, printed as 0.667. No games at all
    // give 0.000 instead of a division by zero.
    std::snprintf(ratio, sizeof ratio, "%.3f", games ? (wins + draws / 2.0) / games : 0.0);
    return "Score of " + a + " vs " + b + ": " + std::to_string(wins) + " - " + std::to_string(losses) + " - " +
        std::to_string(draws) + " [" + ratio + "] " + std::to_string(games);
}

} // namespace talvorn
