#include "tools/tool-arguments/ToolArguments.h"

#include <charconv>
#include <cstring>

namespace talvorn {

namespace {

bool IsOption(const char* word)
{
    if (word[0] != '-' || word[1] == '\0') return false;
    return !(word[1] >= '0' && word[1] <= '9');
}

} // namespace

std::optional<int> AnswerHelpOrUnknownOption(int argc, const char* const* argv, const char* tool, const char* usage,
                                             const std::vector<ToolOption>& options)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(usage, stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (!IsOption(argv[i])) continue;
        const ToolOption* known = nullptr;
        for (const ToolOption& option : options)
            if (std::strcmp(option.name, argv[i]) == 0) known = &option;
        if (!known) {
            std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i]);
            return PrintUsage(usage);
        }
        if (known->takesValue) ++i;
    }
    return std::nullopt;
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
    const auto [stop, error] = std::from_chars(text, end, value);
    if (end != text && stop == end && error == std::errc() && value >= low && value <= high) return value;
    std::fprintf(stderr, "%s: %s takes a number from %lld to %lld, not \"%s\"\n", tool, name, low, high, text);
    return std::nullopt;
}

} // namespace talvorn
