/*
 * Turns text into lists of legal moves, replaying each line from the start position. Each word is
 * stripped of its move number, then tried as a coordinate move and after that as algebraic
 * notation. The position advances with every accepted move, because both legality and the reading
 * of the next word depend on it. One bad word discards all lines read so far.
 */
#include "tools/matchtool/OpeningLines.h"

#include "core/chess/Position.h"
#include "core/pgn/PgnReader.h"
#include "engineplay/EngineChess.h"
#include "platform/Utf8.h"

#include <cctype>

namespace talvorn {

namespace {

// Digits followed by any number of dots: "12", "12." and "3..." pass, while "1.e4" and "..." do
// not.
bool IsMoveNumber(std::string_view word)
{
    size_t i = 0;
    while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])))
        ++i;
    if (i == 0) return false;
    while (i < word.size() && word[i] == '.')
        ++i;
    return i == word.size();
}

bool IsResult(std::string_view word) { return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*"; }

} // namespace

bool ReadOpeningLines(std::string_view text, std::vector<OpeningLine>& lines, std::string& error)
{
    lines.clear();
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counts blank lines and the heading too, so the number in an error message matches the
        // text.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t tab = line.rfind('\t');
        if (tab != std::string_view::npos) {
            // Only a first line whose last column is exactly "pgn" is taken as a heading.
            if (number == 1 && line.substr(tab + 1) == "pgn") continue; // the table's heading
            line = line.substr(tab + 1);
        }
        OpeningLine opening;
        opening.text = std::string(line);
        CPosition position;
        position.SetStartPosition();
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            const size_t from = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            // Only trailing blanks were left on the line.
            if (i == from) break;
            std::string word(line.substr(from, i - from));
            // "1.e4" carries its move after the number.
            const size_t dots = word.find_last_of('.');
            // Splitting at the last dot handles both forms: "1.e4" gives "e4" and "3...Nf6" gives
            // "Nf6".
            if (dots != std::string::npos && dots + 1 < word.size() && IsMoveNumber(word.substr(0, dots + 1)))
                word = word.substr(dots + 1);
            if (IsMoveNumber(word) || IsResult(word)) continue;
            ChessMove move;
            std::string_view rest(word.c_str(), word.size());
            // The length test sends "Nf3" straight to the algebraic reader. "Nbd2" has four
            // characters, so it is tried as coordinates first and falls through when that fails.
            bool found = word.size() >= 4 && word.size() <= 5 && ReadEngineMove(rest, move) && !move.IsNull() &&
                position.IsLegalMove(move);
            if (!found) {
                const std::optional<ChessMove> san = ParseSanMoveText(Utf8ToWide(word), position);
                found = san.has_value() && position.IsLegalMove(*san);
                if (found) move = *san;
            }
            if (!found) {
                error = "opening line " + std::to_string(number) + ": \"" + word + "\" is not a legal move in \"" +
                    opening.text.substr(0, 200) + "\"";
                lines.clear();
                return false;
            }
            opening.moves.push_back(move);
            PlayMove(position, move);
        }
        // Lines without moves, such as blank ones, are dropped without an error.
        if (!opening.moves.empty()) lines.push_back(std::move(opening));
    }
    return true;
}

} // namespace talvorn
