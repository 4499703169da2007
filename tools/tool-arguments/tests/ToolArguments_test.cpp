// The command line rules every tool shares: --help, unknown options, "--",
// numbers and time controls.

#include "platform/Exception.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolInput.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace talvorn {
namespace {

// Puts a tool name in front, because the reader skips argv[0]. The options and the usage text
// given here are what the cases below count on.
std::optional<int> Answer(std::vector<const char*> words)
{
    words.insert(words.begin(), "tool");
    return AnswerHelpOrUnknownOption(static_cast<int>(words.size()), words.data(), "tool", "usage: tool FILE\n",
                                     {{"--flag"}, {"--value", true}});
}

TEST(ToolArgumentsTest, HelpEndsTheToolWithZeroAndUnknownOptionsWithTwo)
{
    // An empty exit means that the command line is accepted and the tool goes on.
    struct Case {
        std::vector<const char*> words;
        std::optional<int> exit;
    };
    // In the refused cases the unknown option is the first or the second word; the search of the
    // error text below relies on that.
    const Case cases[] = {
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{"file", "--help"}, 0},
        {{"--bogus", "--help"}, 0},
        {{"--bogus"}, kUsageExitCode},
        {{"-x", "file"}, kUsageExitCode},
        {{"file", "--valuе"}, kUsageExitCode}, // a Cyrillic letter: not the option
        {{"file"}, std::nullopt},
        {{"--flag", "file", "--value", "--looks-like-an-option"}, std::nullopt},
        {{"-", "-5", "file"}, std::nullopt}, // standard input and negative numbers are words
        {{}, std::nullopt},
        {{"--", "-x.pgn", "--help", "--bogus"}, std::nullopt}, // after "--" every word is an operand
        {{"--bogus", "--", "-x.pgn"}, kUsageExitCode},
    };
    for (const Case& c : cases) {
        // The words joined together name the case in a failure message, as one loop runs through
        // them all.
        std::string shown;
        for (const char* word : c.words)
            shown += std::string(word) + " ";
        // Both streams are caught, because the usage goes to standard output when asked for and to
        // standard error after a refusal.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Answer(c.words), c.exit) << shown;
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.exit == 0) {
            EXPECT_EQ(out, "usage: tool FILE\n") << shown;
        }
        if (c.exit == kUsageExitCode) {
            EXPECT_EQ(out, "") << shown;
            // Picks the word that must be named: the first when it starts with '-', else the
            // second, as in the case that begins with "file". The case without words expects no
            // exit code, so words[0] is never read for it.
            EXPECT_NE(errors.find("unknown option " + std::string(c.words[0][0] == '-' ? c.words[0] : c.words[1])),
                      std::string::npos)
                << errors;
        }
    }
}

TEST(ToolArgumentsTest, CommandLinesSplitIntoOperandsAndOptionsUntilTheDoubleDash)
{
    // "-v" is no known option but follows --value, so it is taken as its value. The first "--"
    // ends the options and is dropped; "--flag", "-x.pgn" and the last "--" after it are operands.
    const char* words[] = {"tool", "a", "--value", "-v", "--flag", "-", "--", "--flag", "-x.pgn", "--"};
    ToolCommandLine line;
    EXPECT_EQ(ReadToolCommandLine(static_cast<int>(std::size(words)), words, "tool", "usage\n",
                                  {{"--flag"}, {"--value", true}}, line),
              std::nullopt);
    // Copied into strings so that the texts are compared and not the pointers.
    EXPECT_EQ(std::vector<std::string>(line.operands.begin(), line.operands.end()),
              (std::vector<std::string>{"a", "-", "--flag", "-x.pgn", "--"}));
    EXPECT_TRUE(line.Has("--flag"));
    EXPECT_STREQ(line.Value("--value"), "-v");
    // A switch that was given and an option that was not both give null.
    EXPECT_EQ(line.Value("--flag"), nullptr);
    EXPECT_EQ(line.Value("--other"), nullptr);

    // The option is the last word, so there is nothing left to be its value. The line filled above
    // is passed in again.
    const char* missing[] = {"tool", "file", "--value"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadToolCommandLine(static_cast<int>(std::size(missing)), missing, "tool", "usage\n", {{"--value", true}},
                                  line),
              kUsageExitCode);
    // The reason comes first and the usage after it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tool: --value needs a value\nusage\n");
}

TEST(ToolArgumentsTest, TimeControlsAreSecondsWithAnIncrement)
{
    // The base and the increment in milliseconds, or nothing when the text must be refused.
    struct Case {
        const char* text;
        std::optional<std::pair<long long, long long>> milliseconds;
    };
    // "86400+3600" sits on both limits, and "86401+0" and "1+3601" are one second past them.
    // "0.0001+0" fails for its fourth decimal, "1.+0" and ".5+0" for an empty part, and the twenty
    // digits for their length, before they could overflow.
    const Case cases[] = {
        {"60+0", std::pair(60000LL, 0LL)},
        {"1+0.1", std::pair(1000LL, 100LL)},
        {"0.5+0.025", std::pair(500LL, 25LL)},
        {"300", std::pair(300000LL, 0LL)},
        {"86400+3600", std::pair(86400000LL, 3600000LL)},
        {"1+x", std::nullopt},
        {"1e1+0", std::nullopt},
        {"1+0.1.2", std::nullopt},
        {"1++0", std::nullopt},
        {"abc", std::nullopt},
        {"-5+1", std::nullopt},
        {"0+0", std::nullopt},
        {"0.0001+0", std::nullopt},
        {"1.+0", std::nullopt},
        {".5+0", std::nullopt},
        {"1+", std::nullopt},
        {"+1", std::nullopt},
        {"86401+0", std::nullopt},
        {"1+3601", std::nullopt},
        {" 1+0", std::nullopt},
        {"99999999999999999999+0", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const std::optional<ToolTimeControl> control = ParseTimeControlArgument("tool", "--tc", c.text);
        const std::string errors = testing::internal::GetCapturedStderr();
        // An ASSERT, because the lines below read the expected pair whenever a time control was
        // given; a mismatch must end the test before that.
        ASSERT_EQ(control.has_value(), c.milliseconds.has_value()) << c.text;
        if (control) {
            EXPECT_EQ(control->baseMs, c.milliseconds->first) << c.text;
            EXPECT_EQ(control->incrementMs, c.milliseconds->second) << c.text;
            EXPECT_EQ(errors, "");
        } else {
            // Only the start and the end of the message are compared, so the wording of the limits
            // between them may change without breaking the test.
            EXPECT_TRUE(errors.starts_with("tool: --tc takes BASE+INC")) << errors;
            EXPECT_TRUE(errors.ends_with("not \"" + std::string(c.text) + "\"\n")) << errors;
        }
    }
}

TEST(ToolArgumentsTest, NumbersAreWholeDecimalWordsInRange)
{
    struct Case {
        const char* text;
        std::optional<long long> value;
    };
    // The range is -3 to 10: both ends are accepted, while 11 and -4 are just outside. 4294967296
    // is 2 to the power of 32, which would turn into 0, a number in range, if it were cut to 32
    // bits. "0x10" and "1e3" begin with a digit but are not decimal to the end.
    const Case cases[] = {
        {"7", 7},
        {"0", 0},
        {"-3", -3},
        {"10", 10},
        {"abc", std::nullopt},
        {"2700x", std::nullopt},
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"+3", std::nullopt},
        {"11", std::nullopt},
        {"-4", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ParseNumberArgument("tool", "--level", c.text, -3, 10), c.value) << '"' << c.text << '"';
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string refusal = "tool: --level takes a number from -3 to 10, not \"" + std::string(c.text) + "\"\n";
        // An accepted number prints nothing; a refused one prints exactly this line.
        EXPECT_EQ(errors, c.value ? "" : refusal);
    }
    // The largest long long is a value like the others and must not be taken for an overflow.
    EXPECT_EQ(ParseNumberArgument("tool", "n", "9223372036854775807", 0, LLONG_MAX), LLONG_MAX);
}

TEST(ToolInputTest, ReadsRegularFilesAndRefusesDevicesAndPipesAtOnce)
{
    // mkdtemp writes the name it chose over the six X characters, so this has to be an array that
    // can be changed, and the paths are built only after the call.
    char folder[] = "/tmp/tool-input-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/text";
    const std::string fifo = std::string(folder) + "/fifo";
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("line\n", out);
    std::fclose(out);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadInputFile(file), "line\n");
    // /dev/zero never ends, and opening a FIFO that has no writer would normally wait for one, so
    // a reader that did not refuse them would hang the test instead of failing it.
    for (const std::string& path : {std::string("/dev/zero"), fifo}) {
        try {
            ReadInputFile(path);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << path << " was read";
        } catch (const CFileException& error) {
            // The message must name the path, so that the user of a tool sees which file was
            // refused.
            EXPECT_EQ(std::string(error.what()), path + " is not a regular file");
        }
    }
    // A folder exists but is no regular file either; the missing file covers a path with nothing
    // behind it.
    EXPECT_THROW(ReadInputFile(folder), CFileException);
    EXPECT_THROW(ReadInputFile(std::string(folder) + "/missing"), CFileException);
    ::unlink(fifo.c_str());
    ::unlink(file.c_str());
    ::rmdir(folder);
}

} // namespace
} // namespace talvorn
