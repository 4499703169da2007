#pragma once
// Opens the help file at a topic with the desktop's viewer (xdg-open
// "<program folder>/HTML/zn4_ce.htp#<topic>"), without waiting and without
// a shell; a failure to start the viewer is ignored.

#include <string>
#include <vector>

namespace talvorn {

inline constexpr const wchar_t* kHelpFileName = L"zn4_ce.htp";

// The viewer's argument list for a topic ("Main_Contents" for null).
std::vector<std::string> HelpViewerArguments(const std::wstring& helpFile, const wchar_t* topic);
void ShowHelpTopic(const wchar_t* topic);

} // namespace talvorn
