// The program's entry: a file named while another instance runs is handed to
// that instance, and this one ends; otherwise the application starts.

#include "app/shell/ChessApp.h"
#include "platform/Utf8.h"
#include "platform/ui/LeakSuppressions.h"
#include "platform/ui/ToolkitAsserts.h"
#include "platform/ui/WxPlatform.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" const char* __lsan_default_suppressions() { return talvorn::kDisplayLibraryLeaks; }

using namespace talvorn;

namespace {

std::wstring AbsolutePath(const std::wstring& path)
{
    if (path.empty() || path[0] == L'/') return path;
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) == nullptr) return path;
    return Utf8ToWide(folder) + L"/" + path;
}

// --help and --version print to standard output: a write that fails (a full
// disk) is said and ends with 1, as the tools do.
int EndPrinting()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "talvorn: cannot write the output: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    static talvorn::CStartupState startup;
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8ToWide(argv[i]));
    startup.m_commandLine.Parse(arguments);
    if (!startup.m_commandLine.m_unknownOption.empty()) {
        std::fprintf(stderr, "talvorn: unknown option '%s'\nTry 'talvorn --help' for what it takes.\n",
                     WideToUtf8(startup.m_commandLine.m_unknownOption).c_str());
        return 2;
    }
    if (startup.m_commandLine.m_showHelp) {
        std::fputs(CommandLineUsage().c_str(), stdout);
        return EndPrinting();
    }
    if (startup.m_commandLine.m_showVersion) {
        std::printf("%s\n", ProgramVersionLine().c_str());
        return EndPrinting();
    }
    startup.m_commandLine.m_fileName = AbsolutePath(startup.m_commandLine.m_fileName);

    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::fprintf(stderr,
                     "talvorn: no graphical display (DISPLAY is not set); start it on a desktop or "
                     "under a virtual display, e.g. xvfb-run build/bin/talvorn\n");
        return 1;
    }

    std::wstring error;
    const std::wstring folder = talvorn::CSingleInstance::RuntimeFolder(error);
    if (!folder.empty()) startup.m_instance = talvorn::CSingleInstance::Acquire(folder, error);
    if (!error.empty()) std::fprintf(stderr, "talvorn: single-instance check skipped: %s\n", WideToUtf8(error).c_str());
    if (startup.m_instance && !startup.m_instance->IsFirst() && !startup.m_commandLine.m_fileName.empty()) {
        if (talvorn::CSingleInstance::HandOverFile(folder, startup.m_commandLine.m_fileName)) return 0;
        std::fprintf(stderr, "talvorn: the running instance did not take the file; opening it here\n");
        startup.m_handOverUnanswered = true;
    }

    // The program draws with the toolkit's 2D drawing only. Left alone, GDK
    // loads the GL driver while opening the display to pick GL-capable
    // visuals (with a software renderer: hundreds of milliseconds and tens of
    // megabytes). A GDK_GL the user set wins.
    setenv("GDK_GL", "disable", 0);
    ScaleToolkitFontsToPinnedScreen();
    startup.MarkStep("main");
    wxApp::SetInstance(new talvorn::CChessApp(startup));
    bool started = false;
    {
        // The toolkit would show why it could not start in a window, which
        // it cannot open without a display connection.
        wxLogNull quiet;
        started = wxEntryStart(argc, argv);
    }
    if (!started) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr) display = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "talvorn: cannot open display %s\n", display != nullptr ? display : "");
        return 1;
    }
#ifdef TALVORN_STOP_ON_TOOLKIT_ASSERT
    InstallToolkitAssertHandler(ToolkitAssertAction::Abort);
#else
    InstallToolkitAssertHandler(ToolkitAssertAction::Continue);
#endif
    int status = 1;
    if (wxTheApp->CallOnInit()) {
        status = wxTheApp->OnRun();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return status;
}
