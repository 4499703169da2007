#pragma once
// Helpers of the GUI tests. Their main (GuiTestMain.cpp) starts wx when a
// display is there (listing the tests needs none), turns wx asserts into test
// failures and answers every modal dialog a test did not expect with Cancel,
// failing the test; tests answer expected dialogs with a script of
// CScriptedDialogs (ScriptedDialogs.h).

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace talvorn::testing {

// True when wx runs on a display.
bool GuiAvailable();

// The next modal dialog runs on screen, in its own loop, rather than being
// answered as unexpected: the test or the program ends it.
void LetNextDialogRun();
// Whether the next dialog was let run; the leave is taken.
bool TakeLetDialogRun();

// Processes pending events (and idle handlers) until the condition holds or
// the time-out passes; returns the condition's last answer.
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
// Processes what is pending now.
void PumpPending();

// The colour of one pixel of a bitmap.
wxColour PixelAt(const wxBitmap& bitmap, int x, int y);

// Sends a menu command event to the window as a click on the item would.
void SendMenuCommand(wxWindow& window, int id);

// Saves what the window shows as PNG into $TALVORN_SCREENSHOT_DIR and
// returns the path; nothing (an empty path) when the variable is unset.
std::string SaveScreenshot(wxWindow& window, const std::string& name);
// The same for a bitmap; nothing unless $TALVORN_SCREENSHOT_DIR is set.
void SaveBitmapForReview(const wxBitmap& bitmap, const std::string& name);

} // namespace talvorn::testing

// Skips a test when wx could not start on a display.
#define TALVORN_REQUIRE_GUI()                                                                                          \
    do {                                                                                                               \
        if (!::talvorn::testing::GuiAvailable()) GTEST_SKIP() << "no display: run under Xvfb (scripts/test.sh does)";  \
    } while (false)
