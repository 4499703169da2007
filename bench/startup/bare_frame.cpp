// A bare wx frame that reports, like talvorn --startup-report, the time from
// process start to its first paint and its resident memory, then closes.
#include <wx/app.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const auto g_start = std::chrono::steady_clock::now();

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

class BareApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(480, 640));
        frame->Bind(wxEVT_PAINT, [this, frame](wxPaintEvent& event) {
            event.Skip();
            if (m_painted)
                return;
            m_painted = true;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
            CallAfter([frame, ms] {
                std::printf("first-paint-ms %.1f\nvmrss-kb %ld\n", ms, ResidentKilobytes());
                std::fflush(stdout);
                frame->Close();
            });
        });
        frame->Show();
        return true;
    }

private:
    bool m_painted = false;
};

} // namespace

wxIMPLEMENT_APP(BareApp);
