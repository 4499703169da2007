/*
 * Drives the wx event loop by hand from a test and reads back what windows and bitmaps show.
 * PumpUntil repeats PumpPending between checks of its condition, so handlers run on the calling
 * thread. The leave for a dialog is a one-shot flag that LetNextDialogRun sets and
 * TakeLetDialogRun clears.
 */
#include "platform/ui/testing/GuiTest.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>

#include <cstdlib>
#include <thread>
#include <utility>

namespace talvorn::testing {

bool g_guiAvailable = false;

bool GuiAvailable() { return g_guiAvailable; }

namespace {
bool g_letNextDialogRun = false;
} // namespace

void LetNextDialogRun() { g_letNextDialogRun = true; }

// Reads and clears in one step; leaves do not add up, so two grants before one take still count as
// one.
bool TakeLetDialogRun() { return std::exchange(g_letNextDialogRun, false); }

void PumpPending()
{
    if (wxTheApp == nullptr) return;
    // Pending and idle handlers can queue further events, which a later round picks up; the fixed
    // count keeps idle work that always asks for more from repeating endlessly.
    for (int round = 0; round < 4; ++round) {
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        PumpPending();
        if (condition()) return true;
        // The clock is read after the condition, so even a zero time-out pumps and asks once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

void SendMenuCommand(wxWindow& window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&window);
    // The handlers have run by the time this returns, unlike with a queued event.
    window.GetEventHandler()->ProcessEvent(event);
}

std::string SaveScreenshot(wxWindow& window, const std::string& name)
{
    const char* folder = std::getenv("TALVORN_SCREENSHOT_DIR");
    if (folder == nullptr) return {};
    const std::string path = std::string(folder) + "/" + name + ".png";
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
    wxMemoryDC memory(bitmap);
    wxClientDC client(&window);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &client, 0, 0);
    // wx wants a bitmap out of its memory DC before it is used elsewhere, here for the conversion.
    memory.SelectObject(wxNullBitmap);
    bitmap.ConvertToImage().SaveFile(wxString(path), wxBITMAP_TYPE_PNG);
    return path;
}

} // namespace talvorn::testing

namespace talvorn::testing {

void SaveBitmapForReview(const wxBitmap& bitmap, const std::string& name)
{
    if (const char* folder = std::getenv("TALVORN_SCREENSHOT_DIR"))
        bitmap.ConvertToImage().SaveFile(wxString(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

} // namespace talvorn::testing
