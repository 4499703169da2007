/*
 * Sends failed wx assertions to stderr as one line each, then returns to the failing code or
 * aborts, as the action stored at installation says.
 */
#include "platform/ui/ToolkitAsserts.h"

#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>
#include <cstdlib>

namespace talvorn {

namespace {

ToolkitAssertAction g_action = ToolkitAssertAction::Continue;

void OnToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                     const wxString& message)
{
    std::fputs(ToolkitAssertLine(file, line, function, condition, message).c_str(), stderr);
    // abort() need not flush open streams, so the line is pushed out first.
    std::fflush(stderr);
    if (g_action == ToolkitAssertAction::Abort) std::abort();
}

} // namespace

std::string ToolkitAssertLine(const wxString& file, int line, const wxString& function, const wxString& condition,
                              const wxString& message)
{
    std::string text =
        "talvorn: toolkit assertion failed at " + std::string(file.utf8_str()) + "(" + std::to_string(line) + ")";
    if (!function.empty()) text += " in " + std::string(function.utf8_str()) + "()";
    text += ": \"" + std::string(condition.utf8_str()) + "\"";
    if (!message.empty()) text += ": " + std::string(message.utf8_str());
    return text + "\n";
}

void InstallToolkitAssertHandler(ToolkitAssertAction action)
{
    g_action = action;
    wxSetAssertHandler(OnToolkitAssert);
}

} // namespace talvorn
