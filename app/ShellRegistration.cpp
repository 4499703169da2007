#include "app/ShellRegistration.h"

#include "widgets/OwnFileTypes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace talvorn {

namespace {

// Types of other programs the program opens; named, never declared.
constexpr const char* kOpenedForeignTypes[] = {"application/x-chess-pgn", "application/vnd.chess-pgn"};

bool WriteIfChanged(const std::filesystem::path& path, const std::string& text)
{
    std::error_code error;
    if (std::ifstream in(path, std::ios::binary); in) {
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == text) return false;
    }
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return false;
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

void RunQuietly(std::initializer_list<std::string> arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, nullptr, 0);
}

} // namespace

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

std::string MakeDesktopEntry(const std::string& executable, bool withIcon)
{
    std::string mimeTypes;
    for (const char* type : kOpenedForeignTypes)
        mimeTypes += std::string(type) + ";";
    for (const COwnFileType& type : GetOwnFileTypes())
        mimeTypes += std::string(type.mime) + ";";
    std::string quoted;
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
    const bool withIcon = !iconPng.empty() && std::filesystem::exists(root / kDesktopIconPath);
    result.m_desktopWritten =
        WriteIfChanged(root / "applications/talvorn.desktop", MakeDesktopEntry(executable, withIcon));
    if (result.m_mimeWritten) RunQuietly({"update-mime-database", (root / "mime").string()});
    if (result.m_desktopWritten) RunQuietly({"update-desktop-database", (root / "applications").string()});
    return result;
}

} // namespace talvorn
