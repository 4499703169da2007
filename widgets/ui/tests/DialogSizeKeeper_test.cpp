/*
 * Checks that CDialogSizeKeeper opens a dialog at its stored size, held between the size it was
 * made at and the work area, and writes the size back. Keep names the settings entries, so it
 * comes before Restore, which reads them, and Store, which writes them. Stored zeros count as
 * never resized.
 */
#include "widgets/ui/DialogSizeKeeper.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/dialog.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

TEST(DialogSizeKeeper, OpensAtTheStoredSizeWithinTheMadeSizeAndTheWorkAreaAndStoresItsSize)
{
    TALVORN_REQUIRE_GUI();
    CScreenInfo screen;
    screen.m_width = 1600;
    screen.m_height = 1200;
    // The work area is 50 pixels lower than the screen, so a result of 1150 shows which of the two
    // is the limit.
    screen.m_workArea = {0, 0, 1600, 1150};
    SetScreenInfoForTests(screen);
    CSettingsStore settings;
    CDialogSizeKeeper keeper;
    keeper.Keep(settings, L"List");
    wxDialog dialog(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(300, 200),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    const struct {
        int width, height;
        wxSize opened;
    } cases[] = {
        {0, 0, {300, 200}},         // never resized, no window below: as made
        {500, 400, {500, 400}},     // as the user left it
        {100, 100, {300, 200}},     // never smaller than made
        {2000, 1500, {1600, 1150}}, // never beyond the work area
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        // Starts each case from the made size and not from the size the last one left.
        dialog.SetSize(300, 200);
        settings.SetInt(L"List:Width", c.width);
        settings.SetInt(L"List:Height", c.height);
        keeper.Restore(dialog);
        EXPECT_EQ(dialog.GetSize(), c.opened);
    }
    dialog.SetSize(640, 480);
    keeper.Store(dialog);
    EXPECT_EQ(settings.GetInt(L"List:Width", 0), 640);
    EXPECT_EQ(settings.GetInt(L"List:Height", 0), 480);

    // Never resized over a shown window: as large as that window.
    wxFrame frame(nullptr, wxID_ANY, "frame", wxDefaultPosition, wxSize(700, 900));
    frame.Show();
    wxDialog child(&frame, wxID_ANY, "child", wxDefaultPosition, wxSize(300, 200),
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CDialogSizeKeeper childKeeper;
    // Nothing is stored under this name, so the size comes from the parent frame.
    childKeeper.Keep(settings, L"Child");
    childKeeper.Restore(child);
    EXPECT_EQ(child.GetSize(), frame.GetSize());
    SetScreenInfoForTests(std::nullopt);
}

} // namespace
