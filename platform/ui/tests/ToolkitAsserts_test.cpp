/*
 * Checks the line written for a failed toolkit assertion, and that execution continues after it.
 */
#include "platform/ui/ToolkitAsserts.h"

#include <wx/debug.h>
#include <wx/string.h>

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

TEST(ToolkitAsserts, ContinueWritesTheAssertionAndGoesOn)
{
    // The handler is global to the process, so the old one is kept and put back before the
    // expectations run.
    const wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
    InstallToolkitAssertHandler(ToolkitAssertAction::Continue);
    ::testing::internal::CaptureStderr();
    bool reachedAfter = false;
    wxFAIL_MSG("the clipboard offered nothing");
    reachedAfter = true;
    // Reading the text also ends the capture, so failure messages from here on reach the real
    // error output.
    const std::string written = ::testing::internal::GetCapturedStderr();
    wxSetAssertHandler(previous);

    EXPECT_TRUE(reachedAfter);
    EXPECT_NE(written.find("talvorn: toolkit assertion failed at "), std::string::npos) << written;
    EXPECT_NE(written.find("ToolkitAsserts_test.cpp("), std::string::npos) << written;
    EXPECT_NE(written.find("the clipboard offered nothing"), std::string::npos) << written;
}

TEST(ToolkitAsserts, LineNamesFileLineFunctionConditionAndMessage)
{
    EXPECT_EQ(ToolkitAssertLine("clipbrd.cpp", 756, "GetData", "m_formatSupported", ""),
              "talvorn: toolkit assertion failed at clipbrd.cpp(756) in GetData(): \"m_formatSupported\"\n");
    // An empty function drops the " in ...()" part, and an empty message the ": ..." at the end.
    EXPECT_EQ(ToolkitAssertLine("a.cpp", 1, "", "x", "why"),
              "talvorn: toolkit assertion failed at a.cpp(1): \"x\": why\n");
}

} // namespace
