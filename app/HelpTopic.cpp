/*
 * Finds the anchors of an HTML help text, picks the one that fits a requested topic and starts the
 * desktop's viewer on it. The scan collects anchor names into a set, and the choice returns a
 * spelling from that set or the contents topic. Starting the viewer does not consult the set: it
 * puts the topic into the address as it was given.
 */
#include "app/HelpTopic.h"

#include "core/util/TextUtilities.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

extern char** environ;

namespace talvorn {

namespace {

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

// The caller checks that the text is at least as long as the lower-case word, as the loop indexes
// without a length test.
bool StartsWithLower(std::string_view text, std::string_view lower)
{
    for (size_t k = 0; k < lower.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[k])) != lower[k]) return false;
    return true;
}

// The value of an attribute starting at `at` (after "="): quoted or bare.
std::string AttributeValue(std::string_view html, size_t at)
{
    while (at < html.size() && std::isspace(static_cast<unsigned char>(html[at])))
        ++at;
    if (at >= html.size()) return {};
    const char quote = html[at];
    if (quote == '"' || quote == '\'') {
        const size_t end = html.find(quote, at + 1);
        // A quote that is never closed gives an empty value, which the caller drops.
        return end == std::string_view::npos ? std::string() : std::string(html.substr(at + 1, end - at - 1));
    }
    size_t end = at;
    while (end < html.size() && !std::isspace(static_cast<unsigned char>(html[end])) && html[end] != '>')
        ++end;
    return std::string(html.substr(at, end - at));
}

} // namespace

std::wstring HelpFilePath() { return GetProgramFolder() + L"/" + kHelpFileName; }

std::set<std::wstring> ReadHelpTopics(std::string_view html)
{
    std::set<std::wstring> topics;
    // Attribute names "name" and "id" inside tags, in any letter case.
    bool inTag = false;
    for (size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        // An attribute name counts only right after white space inside a tag, so the "id" within
        // "width" is not taken for one.
        if (!inTag || !std::isspace(static_cast<unsigned char>(c))) continue;
        const size_t at = i + 1;
        size_t nameLength = 0;
        for (const std::string_view attribute : {std::string_view("name"), std::string_view("id")}) {
            if (html.size() - at >= attribute.size() && StartsWithLower(html.substr(at), attribute)) {
                nameLength = attribute.size();
                break;
            }
        }
        if (nameLength == 0) continue;
        size_t equals = at + nameLength;
        while (equals < html.size() && std::isspace(static_cast<unsigned char>(html[equals])))
            ++equals;
        // Requiring "=" after optional spaces rejects longer names: "names=" matches "name" but is
        // followed by "s".
        if (equals >= html.size() || html[equals] != '=') continue;
        const std::string value = AttributeValue(html, equals + 1);
        if (!value.empty()) topics.insert(Utf8ToWide(value));
    }
    return topics;
}

std::wstring ChooseHelpTopic(const std::set<std::wstring>& topics, const wchar_t* topic)
{
    if (topic != nullptr && *topic != 0) {
        if (topics.contains(topic)) return topic;
        // An exact match wins first; otherwise the first match in the set's sorted order is
        // returned in the file's own spelling. For example "main_contents" gives "Main_Contents"
        // if the file has that anchor.
        for (const std::wstring& known : topics)
            if (EqualsIgnoringCase(known, topic)) return known;
    }
    return kHelpContentsTopic;
}

std::vector<std::string> HelpViewerArguments(const std::wstring& helpFile, const wchar_t* topic)
{
    return {"xdg-open", "file://" + WideToUtf8(helpFile) + "#" + WideToUtf8(topic ? topic : kHelpContentsTopic)};
}

bool ShowHelpTopic(const wchar_t* topic)
{
    const std::vector<std::string> arguments = HelpViewerArguments(HelpFilePath(), topic);
    std::vector<char*> argv;
    // The pointers refer to the strings in the argument list, which must stay alive and unchanged
    // until the spawn call returns.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reap the viewer's launcher when it ends, without making the caller wait.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    // True means only that the launcher was started; its exit status is not looked at.
    return true;
}

} // namespace talvorn
