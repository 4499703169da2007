/*
 * Writes a desktop entry whose Exec line is escaped twice: DesktopExecValue quotes the program for
 * the command line, then EscapeValue escapes that result as a string value.
 */
#include "setup/DesktopShortcut.h"

#include <cstdio>
#include <fstream>

namespace talvorn {
namespace {

// A desktop-entry string value: backslashes and line breaks escaped.
std::string EscapeValue(const std::string& text)
{
    std::string value;
    for (const char c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\r')
            value += "\\r";
        else
            value += c;
    }
    return value;
}

} // namespace

std::string DesktopExecValue(const std::string& program)
{
    // The path /a$b becomes "/a\$b" here, and EscapeValue later doubles that backslash in the
    // entry.
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%'; // field codes start with %
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool WriteDesktopShortcut(const std::string& path, const std::string& name, const std::string& program,
                          const std::string& icon)
{
    // Removing first means a symbolic link at path is replaced, not written through.
    std::remove(path.c_str());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=" << EscapeValue(name) << "\n"
         << "Exec=" << EscapeValue(DesktopExecValue(program)) << "\n"
         << "Icon=" << EscapeValue(icon) << "\n"
         << "Categories=Game;BoardGame;\n";
    // Closing flushes the buffer, so a late write error still shows in fail().
    file.close();
    return !file.fail();
}

} // namespace talvorn
