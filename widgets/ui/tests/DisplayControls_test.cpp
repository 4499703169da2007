/*
 * Draws static texts and icons into bitmaps and checks the pixels and the sizes, then checks the
 * text of a plain status bar. The controls' Render methods take a DC and a size, so no window has
 * to be shown. InkBox turns a drawn bitmap into the rectangle its text covers.
 */
#include "widgets/ui/IconStatic.h"
#include "widgets/ui/SimpleStatusBar.h"
#include "widgets/ui/StaticEx.h"
#include "platform/DialogTemplate.h"
#include "platform/ui/testing/GuiTest.h"

#include "ControlsTestResources.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// The bounding box of the pixels that differ from the background.
wxRect InkBox(const wxBitmap& bitmap, const wxColour& background)
{
    // The box starts inside out, so the first differing pixel sets all four sides. A right side
    // still at -1 means that no pixel differed.
    int left = bitmap.GetWidth(), top = bitmap.GetHeight(), right = -1, bottom = -1;
    const wxImage image = bitmap.ConvertToImage();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Both corners belong to the rectangle: columns 3 to 5 give a width of 3.
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

TEST(StaticEx, CentredBothWaysEllipsisAndZeroSize)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "static");
    auto* text = new CStaticEx(&frame, "Mm", SS_CENTER | SS_CENTERIMAGE, wxPoint(0, 0), wxSize(200, 80));
    wxBitmap bitmap(200, 80, 24);
    {
        // The block releases the bitmap from the DC before InkBox reads it.
        wxMemoryDC dc(bitmap);
        text->Render(dc, wxSize(200, 80));
    }
    const wxRect ink = InkBox(bitmap, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    ASSERT_FALSE(ink.IsEmpty());
    const int indent = text->GetCharWidth() / 2;
    // The text is centred in the space right of an indent of half a character. With characters 8
    // wide the indent is 4 and the centre 4 + 196 / 2 = 102. The tolerance allows for letters that
    // do not fill their cells evenly.
    EXPECT_NEAR(ink.x + ink.width / 2.0, indent + (200 - indent) / 2.0, 3);
    EXPECT_NEAR(ink.y + ink.height / 2.0, 40, text->GetCharHeight() / 2);

    text->SetLabel("Supercalifragilisticexpialidocious");
    wxMemoryDC measure;
    measure.SelectObject(bitmap);
    const auto lines = text->ShownLines(measure, wxSize(60, 80));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].EndsWith("...") || lines[0].EndsWith(wxString(L"\u2026"))) << lines[0];
    measure.SelectObject(wxNullBitmap);

    text->SetSize(0, 0);
    text->Render(measure, text->GetClientSize()); // draws nothing, and does not fail
    text->SetSize(120, 30);
    wxBitmap again(120, 30, 24);
    {
        wxMemoryDC dc(again);
        text->Render(dc, text->GetClientSize());
    }
    EXPECT_FALSE(InkBox(again, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)).IsEmpty());
    EXPECT_GT(text->CalcTextHeight(5), text->GetCharHeight()); // a word wider than the width still counts
}

TEST(IconStatic, KeepsTheIconSizeAndShowsTheNearestImage)
{
    TALVORN_REQUIRE_GUI();
    CResourceChain chain;
    chain.Add(&resources::ControlsTest());
    wxFrame frame(nullptr, wxID_ANY, "icon");
    auto* icon = new CIconStatic(&frame, 1450, wxPoint(4, 4), wxSize(100, 90));
    // The 100 by 90 asked for is ignored, as is the later SetSize.
    EXPECT_EQ(icon->GetSize(), CIconStatic::IconSize());
    icon->SetSize(wxSize(70, 70));
    EXPECT_EQ(icon->GetSize(), CIconStatic::IconSize());
    ASSERT_TRUE(icon->SetIconResource(300, chain));
    // Expects the 16 pixel image up to a size of 24, halfway between 16 and 32, and the 32 pixel
    // one above it.
    EXPECT_EQ(icon->GetIcon().GetWidth(), CIconStatic::IconSize().x <= 24 ? 16 : 32);
    wxBitmap bitmap(CIconStatic::IconSize().x, CIconStatic::IconSize().y, 24);
    {
        wxMemoryDC dc(bitmap);
        icon->Render(dc, icon->GetClientSize());
    }
    EXPECT_EQ(PixelAt(bitmap, 1, 1), wxColour(255, 0, 0));
    EXPECT_FALSE(icon->SetIconResource(301, chain));
}

TEST(SimpleStatusBar, WithoutASubclassThePaneIsEmpty)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "status");
    auto* bar = new CSimpleStatusBar(&frame);
    bar->SetStatusText("left over");
    // The base class supplies no text of its own, so refreshing replaces what was set by hand.
    bar->RefreshPane();
    EXPECT_TRUE(bar->GetStatusText().empty());
    // In whole pixels this means no taller than the frame's font.
    EXPECT_LT(bar->GetFont().GetPixelSize().y, frame.GetFont().GetPixelSize().y + 1);
}

} // namespace
