// The main of every GUI test program: gtest with a wx application underneath.

#include "platform/ui/LeakSuppressions.h"
#include "platform/ui/WxPlatform.h"
#include "platform/ui/ResourcesWx.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/modalhook.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace talvorn::testing {
// Becomes true only once wx has started below; when there is no display or wx fails to start, main
// leaves it untouched and still runs the tests.
extern bool g_guiAvailable;
}

extern "C" const char* __lsan_default_suppressions() { return talvorn::kDisplayLibraryLeaks; }

namespace {

// Every modal dialog no test expected: answered with Cancel, and the test fails.
class UnexpectedDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        // wxID_NONE tells wx to show the dialog as usual; any other value becomes the result of
        // ShowModal and the dialog never appears.
        if (talvorn::testing::TakeLetDialogRun()) return wxID_NONE;
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().ToStdString();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }
};

void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    // Reports the failure at the place of the wx assert itself. It is a non-fatal failure, so the
    // test runs on after it.
    ADD_FAILURE_AT(file.ToStdString().c_str(), line)
        << "wx assert in " << function.ToStdString() << ": " << condition.ToStdString() << " " << message.ToStdString();
}

bool IsListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Either variable is enough, since the toolkit can run on X11 or on Wayland.
    const bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (IsListing(argc, argv) || !display) return RUN_ALL_TESTS();

    talvorn::ScaleToolkitFontsToPinnedScreen();
    // wx owns the application object from here on, and wxEntryCleanup deletes it.
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wx could not start on the display; GUI tests are skipped\n");
        return RUN_ALL_TESTS();
    }
    talvorn::testing::g_guiAvailable = true;
    wxSetAssertHandler(FailOnAssert);
    UnexpectedDialogHook hook;
    // wx asks the hook registered last first, so a hook that a test registers later gets its say
    // before this one.
    hook.Register();
    // The screen-fit runs see the toolkit's controls as the program shows them.
    if (std::getenv("TALVORN_SCREEN") != nullptr) talvorn::CompactToolkitWidgets();
    talvorn::InstallWxScreenQuery();
    talvorn::AttachMessageQueueToEventLoop();
    talvorn::EnsureImageHandlers();
    // The result is kept rather than returned at once, because the queue, the hook and wx still
    // have to be taken down, in that order.
    const int result = RUN_ALL_TESTS();
    talvorn::DetachMessageQueueFromEventLoop();
    hook.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
