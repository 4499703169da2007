// The resolution probe prints the mean of the two resolutions and exits with
// it (8 bits of it).
#include "setup/tests/SetupTestSupport.h"

using namespace talvorn;
using namespace talvorn::testing;

namespace {

TEST(ResolutionProbe, PrintsAndExitsWithTheMeanResolution)
{
    struct Case {
        const char* screen;
        int printed;
    };
    // 128 and 131 add up to 259, and half of that in whole numbers is 129. A single number after
    // the @ stands for both directions. 300 does not fit into an exit code: 300 & 0xFF is 44,
    // while the output still says 300.
    for (const Case& c : {Case{"240x320@192x192", 192}, Case{"240x320@128x131", 129}, Case{"240x320@96", 96},
                          Case{"240x320@300", 300}}) {
        CEnvironment screen{{"TALVORN_SCREEN", c.screen}};
        const CProcessResult result = RunProgram(SetupProgram("setup"), {"/some folder"}, true);
        ASSERT_TRUE(result.m_exitCode) << c.screen;
        EXPECT_EQ(*result.m_exitCode, c.printed & 0xFF) << c.screen;
        EXPECT_EQ(result.m_output, std::to_string(c.printed) + "\n") << c.screen;
    }
}

TEST(ResolutionProbe, AsksTheDisplayWhenTheScreenIsNotPinned)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display: run under Xvfb (scripts/test.sh does)";
    const char* pinned = std::getenv("TALVORN_SCREEN");
    // Copied before unsetenv, which may invalidate the pointer from getenv.
    const std::string saved = pinned ? pinned : "";
    unsetenv("TALVORN_SCREEN");
    const CProcessResult result = RunProgram(SetupProgram("setup"), {"/an install folder"}, true);
    // Restored before the first ASSERT, since that could leave the test early.
    if (pinned) setenv("TALVORN_SCREEN", saved.c_str(), 1);
    ASSERT_TRUE(result.m_exitCode);
    const int printed = std::atoi(result.m_output.c_str());
    // atoi gives 0 for empty or non-numeric output, so that fails here too.
    EXPECT_GT(printed, 0) << result.m_output;
    EXPECT_EQ(*result.m_exitCode, printed & 0xFF);
}

} // namespace
