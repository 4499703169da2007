#pragma once
// The program's help: one HTML file "zn4_ce.htp" in the program folder with
// an anchor per topic, opened at the topic a window or dialog names
// ("Main_Contents" when none). The frame shows it in the document viewer;
// without a frame the desktop's viewer is started (xdg-open).

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

inline constexpr const wchar_t* kHelpFileName = L"zn4_ce.htp";
inline constexpr const wchar_t* kHelpContentsTopic = L"Main_Contents";

// The help file of the program folder.
std::wstring HelpFilePath();

// The names of the anchors (<a name="...">, <a id="..."> and id attributes)
// of an HTML text.
std::set<std::wstring> ReadHelpTopics(std::string_view html);
// The anchor to open for a topic: the file's spelling of the topic when it
// has it (letter case aside), else the contents.
std::wstring ChooseHelpTopic(const std::set<std::wstring>& topics, const wchar_t* topic);

// The desktop viewer's argument list for a topic ("Main_Contents" for null).
std::vector<std::string> HelpViewerArguments(const std::wstring& helpFile, const wchar_t* topic);
// Starts the desktop viewer without waiting and without a shell; false
// when it could not be started.
bool ShowHelpTopic(const wchar_t* topic);

} // namespace talvorn
