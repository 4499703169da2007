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

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An upper-case identifier that names a window's topic.
bool IsTopicName(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
        return false;
    // These two have none of the endings below and are therefore listed whole.
    if (text == "MEDALS" || text == "CUSTOMIZE") return true;
    for (const char* ending : {"_WIN", "_PAGE", "_DIALOG", "_ALERT", "_NOTATION", "_BOOK"})
        if (text.ends_with(ending)) return true;
    return false;
}

} // namespace

TEST(HelpFile, EveryTopicTheProgramNamesIsInTheHelpFile)
{
#ifndef HELP_FILE
    GTEST_SKIP() << "the help file is not built here";
#else
    const std::set<std::wstring> anchors = talvorn::ReadHelpTopics(ReadFile(HELP_FILE));
    // An unreadable help file yields no anchors, so the test stops here instead of reporting each
    // topic as missing.
    ASSERT_TRUE(anchors.contains(talvorn::kHelpContentsTopic));
    std::set<std::string> named;
    for (const char* module : {"app", "dialogs", "views", "widgets"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(TALVORN_SOURCE_DIR) / module)) {
            const std::string path = entry.path().string();
            const fs::path extension = entry.path().extension();
            // Test sources are left out because they hold topic names as test data.
            if ((extension != ".cpp" && extension != ".h") || path.find("/tests/") != std::string::npos) continue;
            const std::string text = ReadFile(entry.path());
            // Takes the text between L" and the next quote. For L"MAIN_WIN" found at 10 the
            // closing quote is at 20, so 20 - 10 - 2 = 8 characters are cut from 12 on. An escaped
            // quote ends the piece early.
            for (size_t at = text.find("L\""); at != std::string::npos; at = text.find("L\"", at + 2)) {
                const size_t end = text.find('"', at + 2);
                if (end == std::string::npos) break;
                const std::string literal = text.substr(at + 2, end - at - 2);
                if (IsTopicName(literal)) named.insert(literal);
            }
        }
    }
    // Without this floor, a scan that found nothing would pass, as the loop below would have
    // nothing to check.
    EXPECT_GE(named.size(), 30u) << "the sources' topics were not found";
    // IsTopicName admits ASCII only, so widening character by character is exact.
    for (const std::string& name : named)
        EXPECT_TRUE(anchors.contains(std::wstring(name.begin(), name.end()))) << name << " has no help topic";
#endif
}

// Every dialog and options page answers F1 with a topic of its own: its
// class's files name one. The progress window is a bar with Cancel.
TEST(HelpFile, EveryDialogAndOptionsPageNamesATopic)
{
    // Finds classes that derive directly and publicly from one of the three bases; \s also spans
    // line breaks. A forward declaration has no colon and does not match.
    const std::regex declaration(
        R"(class\s+(C\w+)\s*(?:final\s*)?:\s*public\s+(CHeaderDialog|CSmallDialog|CSheetPropertyPage)\b)");
    int classes = 0;
    for (const char* module : {"app", "dialogs", "views", "widgets"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(TALVORN_SOURCE_DIR) / module)) {
            const fs::path& header = entry.path();
            if (header.extension() != ".h" || header.string().find("/tests/") != std::string::npos) continue;
            const std::string text = ReadFile(header);
            for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
                const std::string name = (*it)[1];
                if (name == "CProgressDialog") continue;
                ++classes;
                fs::path source = header;
                source.replace_extension(".cpp");
                // A topic in either the header or the .cpp of the same name is enough. Where there
                // is no such .cpp, ReadFile adds an empty string.
                const std::string files = text + ReadFile(source);
                bool named = false;
                // Ends at the first literal that is a topic name, since one is enough.
                for (size_t at = files.find("L\""); at != std::string::npos && !named; at = files.find("L\"", at + 2)) {
                    const size_t end = files.find('"', at + 2);
                    if (end == std::string::npos) break;
                    named = IsTopicName(files.substr(at + 2, end - at - 2));
                }
                EXPECT_TRUE(named) << name << " (" << header.filename().string() << ") names no help topic";
            }
        }
    }
    // Guards against a pattern that no longer matches the declarations, which would leave the loop
    // without a single check.
    EXPECT_GE(classes, 25) << "the dialogs were not found";
}
