// A bare wx frame that reports, like talvorn --startup-report, the time from
// process start to its first paint and its resident memory, then closes.
#include "platform/ProcessMemory.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdio>

namespace {

const auto g_start = std::chrono::steady_clock::now();

class BareApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(480, 640));
        frame->Bind(wxEVT_PAINT, [this, frame](wxPaintEvent& event) {
            event.Skip();
            if (m_painted) return;
            m_painted = true;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
            CallAfter([frame, ms] {
                std::printf("first-paint-ms %.1f\nvmrss-kb %ld\n", ms, talvorn::ResidentKilobytes());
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
