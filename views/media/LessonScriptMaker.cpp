/*
 * Turns an outline of timed verbs into script event lines, one outline line at a time. Each verb
 * becomes a byte record, which is applied to a private game and then encoded as text: hexadecimal
 * for comments, six-bit for the rest. That game ties the lines together: a move is checked against
 * the position the earlier lines left, so they must be converted in order. A command that cannot
 * be built ends the run with an exception carrying its line number.
 */
#include "views/media/LessonScriptMaker.h"

#include "views/media/BoardScriptCommand.h"
#include "views/media/BoardScriptText.h"
#include "core/binary/GameForm.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/CoordinateMove.h"
#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "platform/MemFile.h"
#include "platform/Utf8.h"

#include <map>
#include <set>
#include <sstream>

namespace talvorn::media {

namespace {

// Both words go out as four bytes each, lowest first, whatever the machine's own byte order; the
// payload follows unchanged. Record(3, 5) gives 03 00 00 00 05 00 00 00.
std::vector<uint8_t> Record(uint32_t type, uint32_t parameter, const std::vector<uint8_t>& payload = {})
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : {type, parameter})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// The parameter tells the two kinds apart: 1 for a comment before the game, 0 for one after the
// current move.
std::vector<uint8_t> CommentRecord(uint32_t parameter, const std::string& utf8)
{
    CAnnotationList list;
    list.SetTextAfter(Utf8ToWide(utf8), 0);
    CMemFile file;
    list.Write(file);
    return Record(12, parameter, file.TakeBytes());
}

std::string Ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Piece index characters: "0"-"9", then "K"-"Z" for 10-25.
char PieceCharacter(size_t index)
{
    // 'A' + 10 is 'K', so the letters carry on from the digits without an offset; an index over 25
    // would run past 'Z'.
    return index < 10 ? static_cast<char>('0' + index) : static_cast<char>('A' + index);
}

class COutlineReader {
public:
    explicit COutlineReader(const std::function<std::string(const std::string&)>& readFile) : m_readFile(readFile)
    {
        // Same record as a "new" line, so a move that comes before any "new" or "set" is matched
        // against this game. It is not written to the script.
        m_snapshot.Apply(Record(1, 0), &m_game);
    }

    // The lesson lines of one outline line.
    std::string Convert(size_t number, const std::string& line)
    {
        std::istringstream in(line);
        long long ms = 0;
        std::string verb;
        // A number with no verb after it, or one too large for long long, is no command: the line
        // is kept as it stands.
        if (!(in >> ms >> verb)) return line + "\n";
        std::string rest;
        std::getline(in, rest);
        // With nothing but spaces the search gives npos, and erasing that many characters leaves
        // rest empty.
        rest.erase(0, rest.find_first_not_of(' '));
        m_line = number;
        if (verb == "comment" || verb == "intro") {
            const std::vector<uint8_t> bytes = CommentRecord(verb == "intro" ? 1 : 0, rest);
            Apply(bytes);
            return std::to_string(ms) + " TEXT " + Ascii(EncodeHexText(bytes)) + "\n";
        }
        // The record must be built before it is applied: a move is looked up in the position it is
        // played from.
        const std::vector<uint8_t> bytes = Command(verb, rest);
        Apply(bytes);
        return SixBitLines(ms, EncodeSixBit(bytes));
    }

private:
    std::vector<uint8_t> Command(const std::string& verb, const std::string& rest)
    {
        static const std::map<std::string, uint32_t> plain = {{"new", 1},
                                                              {"delete-line", 7},
                                                              {"promote-line", 8},
                                                              {"delete-previous", 9},
                                                              {"delete-remaining", 10},
                                                              {"remove-annotations", 11}};
        if (const auto found = plain.find(verb); found != plain.end()) return Record(found->second, 0);
        std::istringstream in(rest);
        if (verb == "goto") {
            uint32_t ordinal = 0;
            if (!(in >> ordinal)) Fail("goto needs a node ordinal");
            return Record(3, ordinal);
        }
        if (verb == "move") return MoveRecord(in);
        if (verb == "set") {
            CGame game;
            // The whole rest of the line is the file name, inner spaces included; when it is
            // empty, m_readFile is not called.
            if (rest.empty() || !ParsePgnGame(Utf8ToWide(m_readFile(rest)), &game)) Fail("no PGN game in " + rest);
            CMemFile file;
            WriteGameForm(file, game);
            return Record(2, 0, file.TakeBytes());
        }
        Fail("unknown command \"" + verb + "\"");
    }

    std::vector<uint8_t> MoveRecord(std::istringstream& in)
    {
        std::string text;
        uint32_t action = 128, variation = 0;
        in >> text;
        // With no action given the stream is at its end and 128 stays. A word that is not a number
        // sets the action to 0, which the check below refuses.
        if (in >> action) in >> variation;
        // 64 (ask) and numbers between the actions would leave the move out.
        static const std::set<uint32_t> actions = {128, 256, 512, 1024, 2048, 4096};
        if (!actions.contains(action))
            Fail("move action " + std::to_string(action) + " is not 128, 256, 512, 1024, 2048 or 4096");
        // The parameter holds the variation in its low six bits and the action above them, hence
        // the limit: action 256 with variation 3 gives 259.
        if (variation > 63) Fail("variation " + std::to_string(variation) + " is over 63");
        ChessMove wanted;
        if (text.empty() || ParseCoordinateMove(text.c_str(), wanted) == nullptr) Fail("not a move: " + text);
        CPosition position = m_game.GetCurrentPosition();
        std::vector<ChessMove> moves;
        position.GetLegalMoves(moves);
        for (const ChessMove& move : moves) {
            // Only the low three promotion bits are compared, but the record takes the generated
            // move, whose promotion byte is complete.
            if (move.from == wanted.from && move.to == wanted.to && (move.promotion & 7) == (wanted.promotion & 7))
                return Record(4, (action & ~63u) | (variation & 63),
                              {static_cast<uint8_t>(move.from), static_cast<uint8_t>(move.to), 0, move.promotion});
        }
        Fail("illegal move " + text);
    }

    void Apply(const std::vector<uint8_t>& bytes) { m_snapshot.Apply(bytes, &m_game); }

    // One "GA" event, or pieces a millisecond apart.
    static std::string SixBitLines(long long ms, const std::u16string& text)
    {
        // A text of 200 characters gives P0, P1 and P2 with 64 each and F3 with the last 8. One of
        // 2000 gets pieces of 2025 / 26 = 77, which makes 26 pieces, the last marked Z.
        if (text.size() <= kScriptPieceLength) return std::to_string(ms) + " GA " + Ascii(text) + "\n";
        // At most 26 pieces: longer texts get longer pieces.
        const size_t length = std::max(kScriptPieceLength, (text.size() + 25) / 26);
        std::string lines;
        for (size_t at = 0, index = 0; at < text.size(); at += length, ++index) {
            // Reaching the end exactly counts as last, so 128 characters give P0 and F1 with no
            // empty piece after them.
            const bool last = at + length >= text.size();
            lines += std::to_string(ms + static_cast<long long>(index)) + (last ? " F" : " P") + PieceCharacter(index) +
                " " + Ascii(text.substr(at, length)) + "\n";
        }
        return lines;
    }

    // Being noreturn lets Command and MoveRecord end in a call to it without a return value.
    [[noreturn]] void Fail(const std::string& what) const { throw LessonOutlineError(m_line, what); }

    // Held by reference, so the caller's function must outlive the reader.
    const std::function<std::string(const std::string&)>& m_readFile;
    CGame m_game;
    CScriptSnapshot m_snapshot;
    size_t m_line = 0;
};

} // namespace

std::string MakeLessonScript(std::string_view outline, const std::function<std::string(const std::string&)>& readFile)
{
    COutlineReader reader(readFile);
    std::string script;
    std::istringstream in{std::string(outline)};
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The digit must be the first character: an indented line is copied, not converted.
        const bool command = !line.empty() && line[0] >= '0' && line[0] <= '9';
        script += command ? reader.Convert(number, line) : line + "\n";
    }
    return script;
}

} // namespace talvorn::media
