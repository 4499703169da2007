#pragma once
// The program's shortcut: a desktop entry that starts the quoted program.

#include <string>

namespace talvorn {

// The Exec value that starts `program` with no arguments: the path in double
// quotes with the characters the desktop-entry rules reserve escaped.
std::string DesktopExecValue(const std::string& program);

// Writes the entry at path (replacing any file there). False when it cannot
// be written.
bool WriteDesktopShortcut(const std::string& path, const std::string& name, const std::string& program,
                          const std::string& icon);

} // namespace talvorn
