// The resolution probe: prints the screen's dots per inch, the mean of the
// horizontal and vertical resolution, and exits with the same number (which
// an exit code keeps only to 8 bits, so callers prefer the printed value).
// The command line is ignored and no window is shown.
#include "platform/ScreenMetrics.h"
#include "platform/ui/LeakSuppressions.h"
#include "platform/ui/WxPlatform.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

using namespace talvorn;

// The display libraries keep some memory until the process ends.
extern "C" const char* __lsan_default_suppressions() { return talvorn::kDisplayLibraryLeaks; }

int main(int, char** argv)
{
    // A pinned screen needs no display; otherwise the display is asked.
    bool started = false;
    if (std::getenv("TALVORN_SCREEN") == nullptr && std::getenv("DISPLAY") != nullptr) {
        wxApp::SetInstance(new wxApp());
        // The command line is the install folder, which is no option of wx.
        int wxArgc = 1;
        started = wxEntryStart(wxArgc, argv) && wxTheApp->CallOnInit();
        if (started) InstallWxScreenQuery();
    }
    const int dpi = (GetScreenDeviceCaps(LOGPIXELSX) + GetScreenDeviceCaps(LOGPIXELSY)) / 2;
    if (started) wxEntryCleanup();
    std::printf("%d\n", dpi);
    std::fflush(stdout);
    return dpi;
}
