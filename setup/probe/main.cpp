// The resolution probe: prints the screen's dots per inch, the mean of the
// horizontal and vertical resolution, and exits with the same number (which
// an exit code keeps only to 8 bits, so callers prefer the printed value).
// The command line is ignored and no window is shown.
#include "platform/ScreenMetrics.h"
#include "platform/ui/WxPlatform.h"

#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace talvorn;

int main(int argc, char** argv)
{
    // A pinned screen needs no display; otherwise the display is asked.
    std::unique_ptr<wxInitializer> wx;
    if (std::getenv("TALVORN_SCREEN") == nullptr && std::getenv("DISPLAY") != nullptr) {
        wx = std::make_unique<wxInitializer>(argc, argv);
        if (wx->IsOk()) InstallWxScreenQuery();
    }
    const int dpi = (GetScreenDeviceCaps(LOGPIXELSX) + GetScreenDeviceCaps(LOGPIXELSY)) / 2;
    std::printf("%d\n", dpi);
    std::fflush(stdout);
    return dpi;
}
