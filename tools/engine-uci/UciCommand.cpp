/*
 * Turns a line of UCI text into a command record and, for a position command, replays the moves to
 * prove them legal. ParseUciCommand splits the line into words and lets the first one choose the
 * kind and the fields to fill; it knows no chess position, so the FEN and the moves stay text.
 * BuildUciPosition is the second step, taken on such a record, and reports what it refuses.
 * Neither keeps state between calls.
 */
#include "tools/engine-uci/UciCommand.h"

#include "engineplay/EngineChess.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <charconv>

namespace talvorn {

namespace {

// The words are views into the line, so they are good only while its buffer lives. Runs of blanks
// give no empty words.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Takes the words from `from` up to but not including `to`. A start past the end gives an empty
// text, which setoption without a value relies on. Runs of blanks come back as one space.
std::string Join(const std::vector<std::string_view>& words, size_t from, size_t to)
{
    std::string text;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += words[i];
    }
    return text;
}

// A signed decimal number; empty when the word does not begin with one.
std::optional<int64_t> Number(std::string_view word)
{
    int64_t value = 0;
    // Characters after the digits are ignored, so "12x" reads as 12; a number too large for 64
    // bits comes back empty.
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

void ReadGo(const std::vector<std::string_view>& words, UciGoLimits& go)
{
    static constexpr std::pair<std::string_view, std::optional<int64_t> UciGoLimits::*> kNumbers[] = {
        {"wtime", &UciGoLimits::whiteTime},     {"btime", &UciGoLimits::blackTime},
        {"winc", &UciGoLimits::whiteIncrement}, {"binc", &UciGoLimits::blackIncrement},
        {"movestogo", &UciGoLimits::movesToGo}, {"depth", &UciGoLimits::depth},
        {"nodes", &UciGoLimits::nodes},         {"movetime", &UciGoLimits::moveTime},
        {"mate", &UciGoLimits::mate},
    };
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "infinite") {
            go.infinite = true;
            continue;
        }
        if (word == "ponder") {
            go.ponder = true;
            continue;
        }
        if (word == "searchmoves") {
            while (i + 1 < words.size() && words[i + 1].size() >= 4 && words[i + 1].size() <= 5 &&
                   words[i + 1][0] >= 'a' && words[i + 1][0] <= 'h')
                go.searchMoves.emplace_back(words[++i]);
            continue;
        }
        for (const auto& [name, field] : kNumbers)
            if (word == name && i + 1 < words.size()) {
                // The word after the name is used up even when it is no number: "wtime abc" leaves
                // whiteTime empty. A name at the end of the line is ignored.
                go.*field = Number(words[++i]);
                break;
            }
    }
}

} // namespace

UciCommand ParseUciCommand(std::string_view line)
{
    UciCommand command;
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) return command;
    const std::string_view head = words[0];
    using K = UciCommandKind;
    if (head == "uci")
        command.kind = K::kUci;
    else if (head == "isready")
        command.kind = K::kIsReady;
    else if (head == "ucinewgame")
        command.kind = K::kUciNewGame;
    else if (head == "stop")
        command.kind = K::kStop;
    else if (head == "ponderhit")
        command.kind = K::kPonderHit;
    else if (head == "quit")
        command.kind = K::kQuit;
    else if (head == "bench") {
        command.kind = K::kBench;
        // "bench 100" gives 64 and "bench x" gives 0, which the session takes as a request for its
        // default depth.
        if (words.size() > 1)
            command.benchDepth = static_cast<int>(std::clamp<int64_t>(Number(words[1]).value_or(0), 0, 64));
    } else if (head == "setoption") {
        command.kind = K::kSetOption;
        // 0 and words.size() stand for not found. "setoption name Hash value 32" gives nameAt 2
        // and valueAt 3, so the name is "Hash" and the value "32"; "setoption name Clear Hash"
        // leaves valueAt at 4 and the value empty.
        size_t nameAt = 0, valueAt = words.size();
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i] == "name" && nameAt == 0)
                nameAt = i + 1;
            else if (words[i] == "value" && nameAt != 0 && valueAt == words.size())
                valueAt = i;
        }
        if (nameAt == 0) command.kind = K::kUnknown;
        command.name = Join(words, nameAt, valueAt);
        command.value = Join(words, valueAt + 1, words.size());
    } else if (head == "position") {
        command.kind = K::kPosition;
        size_t i = 1;
        if (i < words.size() && words[i] == "startpos") {
            command.startPosition = true;
            ++i;
        } else if (i < words.size() && words[i] == "fen") {
            // A FEN holds spaces, so it runs on to the word "moves" or the end of the line.
            const size_t from = ++i;
            while (i < words.size() && words[i] != "moves")
                ++i;
            command.fen = Join(words, from, i);
        } else {
            command.kind = K::kUnknown;
        }
        if (i < words.size() && words[i] == "moves")
            for (++i; i < words.size(); ++i)
                command.moves.emplace_back(words[i]);
    } else if (head == "go") {
        command.kind = K::kGo;
        ReadGo(words, command.go);
    } else {
        command.kind = K::kUnknown;
    }
    return command;
}

// On false, start may already be changed and moves partly filled, so SetPosition works on locals
// and copies them only on success.
bool BuildUciPosition(const UciCommand& command, CPosition& start, std::vector<ChessMove>& moves, std::string& error)
{
    moves.clear();
    if (command.startPosition) {
        start.SetStartPosition();
    } else {
        if (command.fen.empty() || !start.ReadFEN(Utf8ToWide(command.fen)) || !start.IsValidSetup()) {
            error = "invalid FEN: " + command.fen;
            return false;
        }
    }
    // The moves are played on a copy: start must stay the position before them, as the search is
    // given both.
    CPosition position = start;
    for (const std::string& text : command.moves) {
        std::string_view rest(text.c_str(), text.size());
        ChessMove move;
        if (!ReadEngineMove(rest, move) || move.IsNull() || !position.IsLegalMove(move)) {
            error = "illegal move: " + text;
            return false;
        }
        moves.push_back(move);
        PlayMove(position, move);
    }
    return true;
}

} // namespace talvorn
