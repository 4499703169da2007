#pragma once
// The command line rules every tool shares: --help and -h print the tool's
// usage to standard output and end it with 0; a word starting with '-' that
// the tool does not know is refused by name with the usage, exit 2; a number
// is a whole decimal word within the range the tool takes.

#include <cstdio>
#include <optional>
#include <vector>

namespace talvorn {

// The exit code of a command line the tool cannot use.
inline constexpr int kUsageExitCode = 2;

struct ToolOption {
    const char* name;
    bool takesValue = false; // the next word is its value, never an option
};

// Answers --help and -h, and refuses a word starting with '-' that is not
// one of options ("-" alone and negative numbers are words, not options).
// Gives the exit code when the tool must end now (0 after the usage was
// printed for --help, kUsageExitCode after a refusal), else nothing.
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

} // namespace talvorn
