/*
 * Builds a MIME package and a desktop entry as text, writes them with the icon under the data
 * folder, and runs the desktop's database tools when needed. The table of own types feeds the
 * package whole, while the entry takes only those marked as opened and adds the foreign types
 * listed here. RegisterShellFileTypes drives the rest in a fixed order: the icon before the entry
 * that names it, and each file before the tool that reads it.
 */
#include "app/ShellRegistration.h"

#include "widgets/OwnFileTypes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; the tools are started with the same environment as
// the program itself.
extern char** environ;

namespace talvorn {

namespace {

// Types of other programs the program opens; named, never declared.
struct CForeignType {
    const char* mime;
    const char* extension;
};
constexpr CForeignType kOpenedForeignTypes[] = {
    {"application/x-chess-pgn", "pgn"},
    {"application/vnd.chess-pgn", "pgn"},
    {"audio/x-ms-wma", "wma"}, // a lesson
};

// True only when new contents are in place; false means either that the text was the same or that
// writing failed. The text goes to a neighbouring ".new" file first, so a reader finds the old
// file or the whole new one.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& text)
{
    std::error_code error;
    if (std::ifstream in(path, std::ios::binary); in) {
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == text) return false;
    }
    // The error is not looked at here: without the folder, opening the stream below fails and
    // gives false.
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".new";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return false;
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

// Waits for the tool to end and drops its exit status. The argument pointers borrow the strings of
// the list, which live until the call returns.
void RunQuietly(std::initializer_list<std::string> arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The tools' notes (a folder outside the search path) are not the user's concern.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Order matters: standard output goes to /dev/null first, then standard error copies it. The
    // other way round, errors would still reach the program's own output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    // A result other than 0 means no child was started, so there is nothing to wait for.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

// Declares every own type, opened or not. The table's texts go in unescaped, so they must not
// contain XML's special characters.
std::string MakeMimeInfoXml()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const COwnFileType& type : GetOwnFileTypes()) {
        xml += "  <mime-type type=\"" + std::string(type.mime) + "\">\n";
        xml += "    <comment>" + std::string(type.comment) + "</comment>\n";
        for (const char* extension : type.extensions)
            xml += "    <glob pattern=\"*." + std::string(extension) + "\"/>\n";
        xml += "  </mime-type>\n";
    }
    return xml + "</mime-info>\n";
}

std::vector<std::string> ClaimedFileExtensions()
{
    std::vector<std::string> extensions;
    // Compares characters, not pointers, so the two "pgn" rows above yield one entry, and the list
    // starts pgn, wma.
    const auto add = [&](const char* extension) {
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(extension);
    };
    for (const CForeignType& type : kOpenedForeignTypes)
        add(type.extension);
    for (const COwnFileType& type : GetOwnFileTypes())
        if (type.opened)
            for (const char* extension : type.extensions)
                add(extension);
    return extensions;
}

bool MimeDatabaseKnowsOwnTypes(const std::string& mimeFolder)
{
    // The compiled database lists one type per line in this file. If it can't be opened, the set
    // stays empty and any own type counts as unknown.
    std::ifstream in(std::filesystem::path(mimeFolder) / "types");
    std::set<std::string> known;
    for (std::string line; std::getline(in, line);)
        known.insert(line);
    return std::all_of(GetOwnFileTypes().begin(), GetOwnFileTypes().end(),
                       [&](const COwnFileType& type) { return known.count(type.mime) != 0; });
}

std::string MakeDesktopEntry(const std::string& executable, bool withIcon)
{
    std::string mimeTypes;
    for (const CForeignType& type : kOpenedForeignTypes)
        mimeTypes += std::string(type.mime) + ";";
    for (const COwnFileType& type : GetOwnFileTypes())
        if (type.opened) mimeTypes += std::string(type.mime) + ";";
    std::string quoted;
    // The path stands in double quotes so that spaces don't split it, and these four characters
    // get a backslash there: /opt/a$b becomes /opt/a\$b.
    for (char c : executable) {
        if (c == '"' || c == '\\' || c == '`' || c == '$') quoted += '\\';
        quoted += c;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Talvorn 4\n"
           "Comment=Chess program\n"
           "Exec=\"" +
        quoted +
        "\" %f\n"
        "Terminal=false\n" +
        (withIcon ? "Icon=" + std::string(kDesktopIconName) + "\n" : std::string()) +
        "Categories=Game;BoardGame;\n"
        "MimeType=" +
        mimeTypes + "\n";
}

std::string XdgDataHome()
{
    // An empty or relative value fails the test for a leading slash and is passed over.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') return data;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.local/share";
}

CShellRegistrationResult RegisterShellFileTypes(const std::string& dataHome, const std::string& executable,
                                                const std::string& iconPng)
{
    CShellRegistrationResult result;
    const std::filesystem::path root(dataHome);
    result.m_mimeWritten = WriteIfChanged(root / "mime/packages/talvorn.xml", MakeMimeInfoXml());
    if (!iconPng.empty()) result.m_iconWritten = WriteIfChanged(root / kDesktopIconPath, iconPng);
    // Asks the disk instead of m_iconWritten, which is also false when the icon was already there
    // unchanged.
    const bool withIcon = !iconPng.empty() && std::filesystem::exists(root / kDesktopIconPath);
    result.m_desktopWritten =
        WriteIfChanged(root / "applications/talvorn.desktop", MakeDesktopEntry(executable, withIcon));
    // A start ended between writing the package and compiling it leaves a
    // package that is no longer new: the compiled database tells.
    if (result.m_mimeWritten || !MimeDatabaseKnowsOwnTypes((root / "mime").string())) {
        // The tool takes the mime folder, not the packages folder below it. The flag is set even
        // if the tool could not run; the next start then finds the types still absent and tries
        // again.
        RunQuietly({"update-mime-database", (root / "mime").string()});
        result.m_mimeDatabaseUpdated = true;
    }
    if (result.m_desktopWritten) RunQuietly({"update-desktop-database", (root / "applications").string()});
    return result;
}

} // namespace talvorn
