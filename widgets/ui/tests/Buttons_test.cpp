/*
 * Checks the picture button with two small bitmaps encoded in memory, and the bold button by its
 * font's weight. Drawing into a bitmap and reading single pixels shows the background colour and
 * the check frame; events sent to the button show that updates and clicks reach handlers bound on
 * its parent. The picture tests make their Pictures before the frame, so the resources outlive the
 * buttons that load from them.
 */
#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/ImageButton.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// Encodes a plain blue BMP, its left half magenta if asked. At width 20, columns 0 to 9 are
// magenta and 10 to 19 blue, so a test can sample columns 2 and 15.
std::vector<unsigned char> Bmp(int width, int height, bool magentaLeftHalf)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 0, 0, 200);
    if (magentaLeftHalf) image.SetRGB(wxRect(0, 0, width / 2, height), 255, 0, 255);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_BMP));
    std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The order of the fields matters: the entries point into the bytes of wide and small, and the
// module is built from the entries, so each must exist before the next.
struct Pictures {
    std::vector<unsigned char> wide = Bmp(20, 10, true);
    std::vector<unsigned char> small = Bmp(8, 6, false);
    std::vector<TalvornResourceEntry> entries{{"#2", 326, 0x409, wide.data(), static_cast<uint32_t>(wide.size())},
                                              {"#2", 327, 0x409, small.data(), static_cast<uint32_t>(small.size())}};
    CResourceModule module{L"pictures", entries};
    CResourceChain chain;
    Pictures() { chain.Add(&module); }
};

TEST(ImageButton, MagentaShowsTheBackgroundAndLoadingAgainResizes)
{
    TALVORN_REQUIRE_GUI();
    Pictures pictures;
    wxFrame frame(nullptr, wxID_ANY, "buttons");
    auto* panel = new wxPanel(&frame);
    panel->SetBackgroundColour(wxColour(0, 160, 0));
    // 324 is the control's id; the picture is chosen separately, by the id given to LoadImage.
    auto* button = new CResourceImageButton(panel, 324, wxPoint(5, 7));
    button->LoadImage(326, pictures.chain);
    EXPECT_EQ(button->GetSize(), wxSize(20, 10));
    wxBitmap bitmap(20, 10, 24);
    {
        // The block ends the DC, which releases the bitmap before its pixels are read.
        wxMemoryDC dc(bitmap);
        button->Render(dc, button->GetClientSize());
    }
    EXPECT_EQ(PixelAt(bitmap, 2, 5), wxColour(0, 160, 0)); // magenta: the background
    EXPECT_EQ(PixelAt(bitmap, 15, 5), wxColour(0, 0, 200));
    button->LoadImage(327, pictures.chain);
    EXPECT_EQ(button->GetSize(), wxSize(8, 6));
    EXPECT_EQ(button->GetPosition(), wxPoint(5, 7));
    button->LoadImage(999, pictures.chain); // missing: 0 x 0
    EXPECT_EQ(button->GetImageRect(), CRect{});
}

TEST(ImageButton, CheckedFrameFromCommandUpdatesAndClicksSendTheCommand)
{
    TALVORN_REQUIRE_GUI();
    Pictures pictures;
    wxFrame frame(nullptr, wxID_ANY, "buttons");
    auto* button = new CResourceImageButton(&frame, 327);
    button->LoadImage(327, pictures.chain);
    button->SetDrawChecked(true);
    wxUpdateUIEvent update(327);
    update.Check(true);
    button->UpdateWindowUI(); // no handler: stays unchecked
    EXPECT_FALSE(button->IsChecked());
    frame.Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Check(true); }, 327);
    button->UpdateWindowUI();
    EXPECT_TRUE(button->IsChecked());
    wxBitmap bitmap(8, 6, 24);
    {
        wxMemoryDC dc(bitmap);
        button->Render(dc, button->GetClientSize());
    }
    // The frame lies on the outer columns 0 and 7 of the 8 pixel wide picture, while column 3
    // keeps the picture's blue.
    EXPECT_EQ(PixelAt(bitmap, 0, 3), *wxBLACK);
    EXPECT_EQ(PixelAt(bitmap, 7, 3), *wxBLACK);
    EXPECT_EQ(PixelAt(bitmap, 3, 3), wxColour(0, 0, 200));

    int clicks = 0;
    frame.Bind(
        wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; }, 327);
    // A press and a release at (2, 2), inside the 8 x 6 button, must together send one command.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        mouse.SetPosition(wxPoint(2, 2));
        button->GetEventHandler()->ProcessEvent(mouse);
    }
    EXPECT_EQ(clicks, 1);
}

TEST(AutoBoldButton, CaptionInBold)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "buttons");
    auto* button = new CAutoBoldButton(&frame, wxID_OK, "OK");
    EXPECT_EQ(button->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
}

} // namespace
