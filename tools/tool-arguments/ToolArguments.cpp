/*
 * Takes a tool's command line apart and checks the numbers and time controls in it.
 * ReadToolCommandLine goes over the words twice: first for a request for help, then to sort them
 * into options and operands. Operands and option values stay pointers into argv, so argv must
 * outlive the ToolCommandLine. The two argument parsers work on single words afterwards; on a bad
 * one they print the reason and give nothing, and leave the exit code to the caller.
 */
#include "tools/tool-arguments/ToolArguments.h"

#include <charconv>
#include <cstring>

namespace talvorn {

namespace {

// Only the character after the '-' decides, so "-5x" is a word too and is left for the number
// parser to refuse. "--" does count as an option here, which is why the caller tests for it next.
bool IsOption(const char* word)
{
    if (word[0] != '-' || word[1] == '\0') return false;
    return !(word[1] >= '0' && word[1] <= '9');
}

bool IsHelp(const char* word) { return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0; }

bool EndsOptions(const char* word) { return std::strcmp(word, "--") == 0; }

// Seconds as a decimal number with at most three decimals, in milliseconds.
std::optional<long long> ParseSeconds(std::string_view text)
{
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // True for an empty part as well, so emptiness is tested separately below.
    const auto digits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // At most nine digits keep the value far inside long long, even times 1000, so the conversion
    // below cannot fail and its result is not tested.
    if (whole.empty() || !digits(whole) || whole.size() > 9) return std::nullopt;
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 3 || !digits(fraction)))
        return std::nullopt;
    long long seconds = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    long long milliseconds = 0;
    // Missing decimals count as zeros: "5" becomes 500 and "025" becomes 25.
    for (size_t i = 0; i < 3; ++i)
        milliseconds = milliseconds * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return seconds * 1000 + milliseconds;
}

} // namespace

bool ToolCommandLine::Has(std::string_view name) const
{
    for (const auto& option : options)
        if (option.first == name) return true;
    return false;
}

// Goes through the whole list so that a later value replaces an earlier one. Null can mean a
// switch or an option not given; Has tells the two apart.
const char* ToolCommandLine::Value(std::string_view name) const
{
    const char* value = nullptr;
    for (const auto& option : options)
        if (option.first == name) value = option.second;
    return value;
}

std::optional<int> ReadToolCommandLine(int argc, const char* const* argv, const char* tool, const char* usage,
                                       const std::vector<ToolOption>& options, ToolCommandLine& line)
{
    line = ToolCommandLine();
    // Help is looked for before anything is refused, so "--bogus --help" still prints the usage.
    // This pass does not know which options take values, so "--value --help" is a request for help
    // too.
    for (int i = 1; i < argc && !EndsOptions(argv[i]); ++i) {
        if (IsHelp(argv[i])) {
            // The code PrintUsage gives is for refusals and is dropped here, since asking for help
            // is a success.
            PrintUsage(usage, stdout);
            return 0;
        }
    }
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        // optionsEnded is tested first, so a second "--" is an operand like the words around it.
        if (optionsEnded || !IsOption(argv[i])) {
            line.operands.push_back(argv[i]);
            continue;
        }
        if (EndsOptions(argv[i])) {
            optionsEnded = true;
            continue;
        }
        const ToolOption* known = nullptr;
        for (const ToolOption& option : options)
            if (std::strcmp(option.name, argv[i]) == 0) known = &option;
        if (!known) {
            std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i]);
            return PrintUsage(usage);
        }
        if (!known->takesValue) {
            line.options.emplace_back(argv[i], nullptr);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s needs a value\n", tool, argv[i]);
            return PrintUsage(usage);
        }
        // The next word is taken as it stands, even with a leading '-', and is then skipped so
        // that it is not read again as an option.
        line.options.emplace_back(argv[i], argv[i + 1]);
        ++i;
    }
    return std::nullopt;
}

std::optional<int> AnswerHelpOrUnknownOption(int argc, const char* const* argv, const char* tool, const char* usage,
                                             const std::vector<ToolOption>& options)
{
    ToolCommandLine line;
    return ReadToolCommandLine(argc, argv, tool, usage, options, line);
}

int PrintUsage(const char* usage, std::FILE* stream)
{
    std::fputs(usage, stream);
    return kUsageExitCode;
}

std::optional<long long> ParseNumberArgument(const char* tool, const char* name, const char* text, long long low,
                                             long long high)
{
    long long value = 0;
    const char* end = text + std::strlen(text);
    // from_chars takes neither a leading space nor a '+', and stops at the first character that
    // does not fit: "12x" stops at the 'x', short of the end, and is refused. A number too large
    // for long long sets the error.
    const auto [stop, error] = std::from_chars(text, end, value);
    if (end != text && stop == end && error == std::errc() && value >= low && value <= high) return value;
    std::fprintf(stderr, "%s: %s takes a number from %lld to %lld, not \"%s\"\n", tool, name, low, high, text);
    return std::nullopt;
}

std::optional<ToolTimeControl> ParseTimeControlArgument(const char* tool, const char* name, const char* text)
{
    const std::string_view whole(text);
    // Split at the first '+', so "1++0" leaves "+0" as the increment, which is not all digits.
    const size_t plus = whole.find('+');
    const std::optional<long long> base = ParseSeconds(whole.substr(0, plus));
    const std::optional<long long> increment =
        plus == std::string_view::npos ? std::optional<long long>(0) : ParseSeconds(whole.substr(plus + 1));
    // Both limits are themselves allowed. A base of zero is refused, whatever the increment.
    if (base && increment && *base > 0 && *base <= kLongestTimeControlBaseMs &&
        *increment <= kLongestTimeControlIncrementMs)
        return ToolTimeControl{*base, *increment};
    std::fprintf(stderr,
                 "%s: %s takes BASE+INC in seconds (BASE above 0 up to %lld, INC up to %lld, at most three "
                 "decimals), not \"%s\"\n",
                 tool, name, kLongestTimeControlBaseMs / 1000, kLongestTimeControlIncrementMs / 1000, text);
    return std::nullopt;
}

} // namespace talvorn
