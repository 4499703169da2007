/*
 * Turns the words of a command line into a CDiagramOptions, or into nothing plus an error message.
 * ParseArguments makes one pass, applying options as it meets them and setting other words aside;
 * only afterwards does it check and convert the three positional ones. List values are cut up by
 * Split and then validated through ParseSquare and ParseColour, so one bad item rejects the whole
 * command line.
 */
#include "tools/diagram/DiagramOptions.h"

#include "platform/Utf8.h"

#include <charconv>
#include <sstream>

namespace talvorn::diagram {
namespace {

inline constexpr COLORREF kDefaultArrowColour = MakeRGB(0, 160, 0);

std::optional<int> ParseInt(const std::string& text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "12px", which from_chars would otherwise read as
    // 12. Empty and out-of-range input fail through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    // Empty pieces are dropped, so "a,,b" gives two parts and a lone separator gives none; callers
    // must allow for an empty result.
    while (std::getline(stream, part, separator))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

} // namespace

std::optional<COLORREF> ParseColour(const std::string& text)
{
    static const std::pair<const char*, COLORREF> kNames[] = {
        {"red", MakeRGB(255, 0, 0)},       {"green", MakeRGB(0, 160, 0)},    {"blue", MakeRGB(0, 0, 255)},
        {"yellow", MakeRGB(255, 255, 0)},  {"orange", MakeRGB(255, 140, 0)}, {"cyan", MakeRGB(0, 200, 200)},
        {"magenta", MakeRGB(255, 0, 255)},
    };
    // Names match in lower case only.
    for (const auto& [name, colour] : kNames)
        if (text == name) return colour;
    if (text.size() != 6) return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + 6, value, 16);
    // 000000 is refused along with malformed hex; zero is also what untouched entries of m_squares
    // hold.
    if (ec != std::errc() || end != text.data() + 6 || value == 0) return std::nullopt;
    return MakeRGB(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
}

std::optional<int> ParseSquare(const std::string& text)
{
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return std::nullopt;
    // Squares are numbered file by file: a1 is 0, e4 is 4 * 8 + 3 = 35, h8 is 63.
    return (text[0] - 'a') * 8 + (text[1] - '1');
}

std::optional<CDiagramOptions> ParseArguments(const std::vector<std::string>& args, std::string& error)
{
    CDiagramOptions options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option lacking its value skips its own branch and ends in the "unknown or incomplete"
        // error.
        const bool hasValue = i + 1 < args.size();
        if (optionsEnded) {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--flip") {
            options.m_flipped = true;
        } else if ((arg == "--board" || arg == "--pieces") && hasValue) {
            const auto value = ParseInt(args[++i]);
            if (!value || *value < (arg == "--board" ? -1 : 0)) {
                error = arg + " takes an index" + (arg == "--board" ? " or -1" : "");
                return std::nullopt;
            }
            if (arg == "--board")
                options.m_board = *value;
            else
                options.m_pieces = *value;
        } else if (arg == "--arrows" && hasValue) {
            for (const std::string& item : Split(args[++i], ',')) {
                const auto parts = Split(item, ':');
                const auto from = parts.empty() ? std::nullopt : ParseSquare(parts[0].substr(0, 2));
                // The length is tested first because substr(2) throws on text shorter than two
                // characters.
                const auto to = parts.empty() || parts[0].size() != 4 ? std::nullopt : ParseSquare(parts[0].substr(2));
                // "e2e4:" also gets the default colour, since Split drops the empty part after the
                // colon.
                const auto colour = parts.size() > 1 ? ParseColour(parts[1]) : kDefaultArrowColour;
                if (!from || !to || !colour || parts.size() > 2) {
                    error = "bad arrow: " + item + " (e2e4 or e2e4:red)";
                    return std::nullopt;
                }
                // Arrow i starts at byte 3 * i and its colour is entry i of m_arrowColours, so
                // both must grow together. e2e4 adds 33, 35, 0.
                options.m_arrowMoves.insert(options.m_arrowMoves.end(),
                                            {static_cast<uint8_t>(*from), static_cast<uint8_t>(*to), 0});
                options.m_arrowColours.push_back(*colour);
            }
        } else if (arg == "--squares" && hasValue) {
            for (const std::string& item : Split(args[++i], ',')) {
                const auto parts = Split(item, ':');
                const auto square = parts.size() == 2 ? ParseSquare(parts[0]) : std::nullopt;
                const auto colour = parts.size() == 2 ? ParseColour(parts[1]) : std::nullopt;
                if (!square || !colour) {
                    error = "bad square mark: " + item + " (e4:red)";
                    return std::nullopt;
                }
                // A later mark on the same square replaces the earlier one.
                options.m_squares[*square] = *colour;
            }
        } else if (arg.starts_with("--")) {
            error = "unknown or incomplete option " + arg;
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    // A FEN contains spaces, so it has to arrive as a single argument.
    if (positional.size() != 3) {
        error = "expected FEN, square size and output file";
        return std::nullopt;
    }
    options.m_fen = Utf8ToWide(positional[0]);
    const auto size = ParseInt(positional[1]);
    if (!size || *size <= 0 || *size > 1000) {
        error = "square size must be 1 to 1000";
        return std::nullopt;
    }
    options.m_size = *size;
    options.m_output = positional[2];
    return options;
}

} // namespace talvorn::diagram
