#pragma once
// What the program does with a file named to it (its command line, a second
// start's hand-over, a file manager's double click), by the file's name: a
// lesson plays in the media pane, a document opens in the document viewer, a
// database in the games list. The extension counts in any letter case, as a
// file manager matches it.

#include <string>

namespace talvorn {

enum class OpenedFileKind { Lesson, Document, Database, None };

OpenedFileKind GetOpenedFileKind(const std::wstring& path);

// What the program says of a file it cannot open.
std::wstring CannotOpenFileMessage(const std::wstring& path);

} // namespace talvorn
