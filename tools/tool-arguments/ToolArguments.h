#pragma once
// The command line rules every tool shares: --help and -h print the tool's
// usage to standard output and end it with 0; a word starting with '-' that
// the tool does not know is refused by name with the usage, exit 2; "--"
// ends the options, so that every later word is an operand (a file named
// "-x.pgn", or even "--help"); a number is a whole decimal word within the
// range the tool takes.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvorn {

// The exit code of a command line the tool cannot use.
inline constexpr int kUsageExitCode = 2;

struct ToolOption {
    const char* name;
    bool takesValue = false; // the next word is its value, never an option
};

// A command line taken apart: its operands and its options, each in the
// order given.
struct ToolCommandLine {
    std::vector<const char*> operands;
    std::vector<std::pair<std::string, const char*>> options; // the value is null for a switch

    bool Has(std::string_view name) const;
    // The value given last to the option, or null.
    const char* Value(std::string_view name) const;
};

// Answers --help and -h, refuses a word starting with '-' that is not one of
// options ("-" alone and negative numbers are words, not options) and an
// option whose value is missing. Gives the exit code when the tool must end
// now (0 after the usage was printed for --help, kUsageExitCode after a
// refusal), else nothing, with line filled.
std::optional<int> ReadToolCommandLine(int argc, const char* const* argv, const char* tool, const char* usage,
                                       const std::vector<ToolOption>& options, ToolCommandLine& line);

// The checks of ReadToolCommandLine alone, for a tool that reads its words
// itself.
std::optional<int> AnswerHelpOrUnknownOption(int argc, const char* const* argv, const char* tool, const char* usage,
                                             const std::vector<ToolOption>& options = {});

// Prints the usage to stream (standard error after a wrong command line) and
// gives kUsageExitCode.
int PrintUsage(const char* usage, std::FILE* stream = stderr);

// The whole decimal number text when it lies in [low, high]; otherwise prints
// "TOOL: NAME takes a number from LOW to HIGH, not "TEXT"" to standard error
// and gives nothing. "12x", "", " 12", "+3" and "abc" are no numbers.
std::optional<long long> ParseNumberArgument(const char* tool, const char* name, const char* text, long long low,
                                             long long high);

// A time control, in milliseconds.
struct ToolTimeControl {
    long long baseMs = 0;
    long long incrementMs = 0;
};

inline constexpr long long kLongestTimeControlBaseMs = 86400 * 1000LL;
inline constexpr long long kLongestTimeControlIncrementMs = 3600 * 1000LL;

// "BASE+INC" or "BASE" (no increment) in seconds, each a decimal number with
// at most three decimals ("60+0.5"), BASE above 0 and at most a day, INC at
// most an hour. Otherwise prints "TOOL: NAME takes ..., not "TEXT"" to
// standard error and gives nothing: "1+x", "1e1+0", "1+0.1.2", "1++0",
// "-5+1" and "0+0" are no time controls.
std::optional<ToolTimeControl> ParseTimeControlArgument(const char* tool, const char* name, const char* text);

} // namespace talvorn
