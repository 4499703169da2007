#pragma once
// What a failed toolkit assertion does in the program. The toolkit's own
// handler shows a debug box and may trap; a user's program writes the
// assertion to stderr and carries on, while the sanitizer build stops on it
// so that a test run cannot pass over it.

#include <string>

class wxString;

namespace talvorn {

enum class ToolkitAssertAction { Continue, Abort };

// The line written for one assertion.
std::string ToolkitAssertLine(const wxString& file, int line, const wxString& function, const wxString& condition,
                              const wxString& message);

void InstallToolkitAssertHandler(ToolkitAssertAction action);

} // namespace talvorn
