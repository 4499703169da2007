// The built help file answers every topic the program's windows name: the
// topic names written in the sources (…_WIN, …_PAGE, …_DIALOG, …_ALERT, the
// notation and book layouts, MEDALS and CUSTOMIZE) are all anchors of it.
#include "app/HelpTopic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(HelpFile, EveryTopicTheProgramNamesIsInTheHelpFile)
{
#ifndef HELP_FILE
    GTEST_SKIP() << "the help file is not built here";
#else
    const std::set<std::wstring> anchors = talvorn::ReadHelpTopics(ReadFile(HELP_FILE));
    ASSERT_TRUE(anchors.contains(talvorn::kHelpContentsTopic));
    const std::regex topic(R"re(L"([A-Z][A-Z0-9]*(_[A-Z0-9]+)*_(WIN|PAGE|DIALOG|ALERT|NOTATION|BOOK)|MEDALS|CUSTOMIZE)")re");
    std::set<std::string> named;
    for (const char* module : {"app", "dialogs", "views", "widgets"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(TALVORN_SOURCE_DIR) / module)) {
            const std::string path = entry.path().string();
            if ((entry.path().extension() != ".cpp" && entry.path().extension() != ".h") || path.find("/tests/") != std::string::npos) continue;
            const std::string text = ReadFile(entry.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), topic); it != std::sregex_iterator(); ++it)
                named.insert((*it)[1].str());
        }
    }
    EXPECT_GE(named.size(), 30u) << "the sources' topics were not found";
    for (const std::string& name : named)
        EXPECT_TRUE(anchors.contains(std::wstring(name.begin(), name.end()))) << name << " has no help topic";
#endif
}
