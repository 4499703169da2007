/*
 * Tests helpers for windows and drawing: toolbar images made from resources, text mixing figurines
 * with ordinary characters, derived fonts, combo box data, dialog placement and measuring at a
 * window's width. The toolbar tests load from resources built in memory, and the drawing tests
 * read pixels back from bitmaps, so neither depends on what the screen shows. The alpha blending
 * switch and the screen description are shared by the whole process; a test that changes one sets
 * it back before it ends, or later tests would run with it.
 */
#include "widgets/ui/ComboHelpers.h"
#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/FigurineText.h"
#include "widgets/ui/ImageToolBar.h"
#include "widgets/ui/SmallDialog.h"
#include "widgets/ui/WidthMeasure.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/DcDraw.h"
#include "platform/ui/FontWx.h"
#include "platform/ui/GraphicsSupport.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// Saves to a memory stream and copies the bytes out, so the result does not depend on the stream.
// A failed save fails the test but does not stop it, and whatever was written is returned.
std::vector<unsigned char> Encode(const wxImage& image, wxBitmapType type)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Toolbar 1230 (buttons 2, separator, 1232, 1233, images 21 x 20) with a
// picture strip and a plain disabled bitmap 1231 on silver.
struct ToolbarResources {
    std::vector<unsigned char> toolbar{1, 0, 21, 0, 20, 0, 4, 0, 2, 0, 0, 0, 0xD0, 4, 0xD1, 4};
    std::vector<unsigned char> pictures;
    std::vector<unsigned char> disabled;
    // The entries hold bare pointers into the three byte vectors above, so those must not be
    // resized or refilled once the entries are made.
    std::vector<TalvornResourceEntry> entries;
    std::unique_ptr<CResourceModule> module;
    // Declared after the module it points to, so it is destroyed before it.
    CResourceChain chain;

    ToolbarResources()
    {
        // Three images of 21 pixels side by side make the 63 columns; the separator has no image.
        wxImage strip(63, 20);
        strip.InitAlpha();
        for (int x = 0; x < 63; ++x)
            for (int y = 0; y < 20; ++y) {
                strip.SetRGB(x, y, 200, 0, 0);
                strip.SetAlpha(x, y, x % 21 < 10 ? 255 : 0); // the right half of each image transparent
            }
        pictures = Encode(strip, wxBITMAP_TYPE_PNG);
        wxImage plain(63, 20);
        plain.SetRGB(wxRect(0, 0, 63, 20), 0xC0, 0xC0, 0xC0);
        // The one pixel that is not silver, in the first image only: it must stay visible when
        // silver is made transparent.
        plain.SetRGB(5, 5, 0, 0, 0);
        disabled = Encode(plain, wxBITMAP_TYPE_BMP);
        // The plain bitmap is entered twice: under 1231 for the disabled images, and under 1230
        // beside the picture, as the source of the normal images when pictures cannot be used.
        entries = {{"#241", 1230, 0x409, toolbar.data(), static_cast<uint32_t>(toolbar.size())},
                   {"PNG", 1230, 0x409, pictures.data(), static_cast<uint32_t>(pictures.size())},
                   {"#2", 1230, 0x409, disabled.data(), static_cast<uint32_t>(disabled.size())},
                   {"#2", 1231, 0x409, disabled.data(), static_cast<uint32_t>(disabled.size())}};
        module = std::make_unique<CResourceModule>(L"toolbar", entries);
        chain.Add(module.get());
    }
};

// Sets alpha blending for a scope, even one left early by a failed ASSERT. The destructor turns it
// on whatever it was before, so these scopes are not meant to be nested.
struct AlphaSwitch {
    explicit AlphaSwitch(bool on) { SetAlphaBlendingAvailable(on); }
    ~AlphaSwitch() { SetAlphaBlendingAvailable(true); }
};

TEST(ImageToolBar, DisabledImagesFromAPlainBitmapWithSilverTransparent)
{
    TALVORN_REQUIRE_GUI();
    // Declared before the frame, so the chain outlives the toolbar, which the frame deletes with
    // its other children.
    ToolbarResources resources;
    wxFrame frame(nullptr, wxID_ANY, "toolbar");
    auto* toolbar = new CImageToolBar(&frame, wxID_ANY, resources.chain);
    ASSERT_TRUE(toolbar->LoadToolBarImages(1230, 1231));
    EXPECT_EQ(toolbar->GetToolsCount(), 4u); // three buttons and the separator
    EXPECT_EQ(toolbar->ImageSize(), wxSize(21, 20));
    EXPECT_TRUE(toolbar->ImagesFromPictures());
    ASSERT_EQ(toolbar->NormalImages().size(), 3u);
    ASSERT_EQ(toolbar->DisabledImages().size(), 3u);

    // Normal images are composed over the button face: opaque, red where the
    // picture is, button face where it is transparent.
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // Column 2 of the second image is strip column 23, and 23 % 21 = 2 is below 10, so opaque red.
    // Column 15 is strip column 36, which gives 15, so transparent.
    EXPECT_EQ(PixelAt(toolbar->NormalImages()[1], 2, 2), wxColour(200, 0, 0));
    EXPECT_EQ(PixelAt(toolbar->NormalImages()[1], 15, 2), wxColour(face.Red(), face.Green(), face.Blue()));

    const wxImage first = toolbar->DisabledImages()[0].ConvertToImage();
    ASSERT_TRUE(first.HasMask());
    EXPECT_TRUE(first.IsTransparent(0, 0));
    EXPECT_FALSE(first.IsTransparent(5, 5));
    EXPECT_TRUE(toolbar->RebuildImages()); // a colour change rebuilds picture-made images
}

TEST(ImageToolBar, WithoutAlphaBlendingOnlyPlainBitmapsAreUsed)
{
    TALVORN_REQUIRE_GUI();
    // Comes first so that blending is off for every load below and returns only after the toolbar
    // is gone.
    AlphaSwitch off(false);
    ToolbarResources resources;
    wxFrame frame(nullptr, wxID_ANY, "toolbar");
    auto* toolbar = new CImageToolBar(&frame, wxID_ANY, resources.chain);
    // The picture under 1230 is refused without blending, although the chain holds it.
    EXPECT_FALSE(LoadImageOverColour(resources.chain, 1230, kSilver).IsOk());
    ASSERT_TRUE(toolbar->LoadToolBarImages(1230, 1231));
    EXPECT_FALSE(toolbar->ImagesFromPictures());
    EXPECT_EQ(toolbar->DisabledImages().size(), 3u);
    EXPECT_EQ(toolbar->NormalImages().size(), 3u); // from the plain bitmap of the toolbar's id
    // Images from plain bitmaps do not depend on the button face, so there is nothing to rebuild.
    EXPECT_FALSE(toolbar->RebuildImages());

    // No entry in the chain has the id 4242, so the load reports failure.
    EXPECT_FALSE(toolbar->LoadToolBarImages(4242, 0));
}

wxFont FigurineFont()
{
    // The face must be registered before a font can be made from its name. The static does this
    // once per process; a failure is not retried and is reported to every caller.
    static bool added = wxFont::AddPrivateFont(TALVORN_BINARY_DIR "/bin/Fonts/KRArialLink.ttf");
    EXPECT_TRUE(added) << "the figurine font is built into build/bin/Fonts";
    return FontFromRecord(CFontRecord{-24, FW_NORMAL, false, false, false, L"KRArialLink"});
}

TEST(FigurineText, ThreeRunsSideBySideWithTheLastReachingTheRightEdge)
{
    TALVORN_REQUIRE_GUI();
    const wxFont figurines = FigurineFont();
    const wxFont text = FontFromRecord(CFontRecord{-12, FW_NORMAL, false, false, false, L"DejaVu Sans"});
    const std::wstring line = L"1.\uE028f3"; // "1.", a knight, "f3"

    wxBitmap bitmap(200, 40, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(text);
    dc.SetTextForeground(*wxBLACK);
    dc.SetTextBackground(wxColour(255, 255, 0));
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);

    // Each run is measured in its own font. The runs then start at 10, 10 + numberWidth and 10 +
    // numberWidth + knightWidth, which the pixel checks below rely on.
    const int numberWidth = dc.GetTextExtent("1.").GetWidth();
    dc.SetFont(figurines);
    const int knightWidth = dc.GetTextExtent(wxString(L"\uE028")).GetWidth();
    // The ordinary runs are drawn in the font selected in the DC; only the figurine font is passed
    // separately.
    dc.SetFont(text);
    ASSERT_GT(knightWidth, numberWidth); // the knight is drawn big

    CRect rect{10, 5, 180, 35};
    DrawFigurineText(dc, line, rect, DT_LEFT, figurines);
    EXPECT_EQ(rect, (CRect{10, 5, 180, 35}));                  // the union of the three runs
    EXPECT_EQ(dc.GetFont().GetFaceName(), text.GetFaceName()); // the font is restored
    // A bitmap must be taken out of its memory DC before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    talvorn::testing::SaveBitmapForReview(bitmap, "figurine-runs");
    const wxImage image = bitmap.ConvertToImage();
    // Blue is left out because the yellow background has none either; red and green alone tell
    // black ink from it.
    const auto isInk = [&](int x, int y) { return image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100; };

    // The last run's background fills to the right edge, and nothing lies outside.
    EXPECT_EQ(PixelAt(bitmap, 179, 34), wxColour(255, 255, 0));
    // The right and bottom of the rectangle are exclusive: column 180 is the first outside, column
    // 179 and row 34 are the last inside.
    EXPECT_EQ(PixelAt(bitmap, 180, 20), *wxWHITE);
    EXPECT_EQ(PixelAt(bitmap, 9, 20), *wxWHITE);
    // The knight's ink lies in the second run, "f3" starts after it.
    bool knightInk = false;
    for (int x = 10 + numberWidth; x < 10 + numberWidth + knightWidth; ++x)
        for (int y = 5; y < 35; ++y)
            knightInk = knightInk || isInk(x, y);
    EXPECT_TRUE(knightInk);
    // Stays -1 if no ink is found, which then fails the first check below.
    int firstInkAfterKnight = -1;
    for (int x = 10 + numberWidth + knightWidth; x < 180 && firstInkAfterKnight < 0; ++x)
        for (int y = 5; y < 35; ++y)
            if (isInk(x, y)) {
                firstInkAfterKnight = x;
                break;
            }
    EXPECT_GE(firstInkAfterKnight, 10 + numberWidth + knightWidth);
    // The 6 pixels leave room for the blank edge a glyph may have before its ink.
    EXPECT_LT(firstInkAfterKnight, 10 + numberWidth + knightWidth + 6);

    wxMemoryDC measure(bitmap);
    measure.SetFont(text);
    // The limit is exactly the width of "1." and the knight. Positions are the right ends of the
    // characters, so index 2 holds that width, and an exact fit counts: three of the five
    // characters fit.
    const CFigurineExtent extent = MeasureFigurineText(measure, line, numberWidth + knightWidth, figurines);
    ASSERT_EQ(extent.m_positions.size(), 5u);
    EXPECT_EQ(extent.m_positions[2], numberWidth + knightWidth);
    EXPECT_EQ(extent.m_fit, 3);

    // Without figurines: one run over the whole width.
    wxBitmap plain(100, 20, 24);
    wxMemoryDC plainDc(plain);
    plainDc.SetTextBackground(wxColour(0, 255, 0));
    CRect whole{0, 0, 100, 20};
    DrawFigurineText(plainDc, L"e4", whole, DT_LEFT, figurines);
    EXPECT_EQ(whole, (CRect{0, 0, 100, 20}));
    plainDc.SelectObject(wxNullBitmap);
    // The background mode was left at its default here, which is transparent, yet the far corner
    // must have the background colour.
    EXPECT_EQ(PixelAt(plain, 99, 19), wxColour(0, 255, 0));
}

TEST(FigurineText, EveryFigurineCharacterHasInk)
{
    TALVORN_REQUIRE_GUI();
    const wxFont figurines = FigurineFont();
    // The 48 characters fill 3 rows of 16 cells, each 34 pixels square.
    wxBitmap bitmap(16 * 34, 3 * 34, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(figurines);
    dc.SetTextForeground(*wxBLACK);
    for (wchar_t c = 0xE000; c <= 0xE02F; ++c)
        dc.DrawText(wxString(std::wstring(1, c)), (c - 0xE000) % 16 * 34 + 2, (c - 0xE000) / 16 * 34 + 2);
    dc.SelectObject(wxNullBitmap);
    talvorn::testing::SaveBitmapForReview(bitmap, "figurine-font");
    const wxImage image = bitmap.ConvertToImage();
    // Samples from the first and last rows. For E024 the offset is 36, so column 4 and row 2, and
    // its cell starts at 136, 68.
    for (wchar_t c : {L'\uE024', L'\uE029', L'\uE02F', L'\uE000', L'\uE007'}) {
        const int cellX = (c - 0xE000) % 16 * 34, cellY = (c - 0xE000) / 16 * 34;
        int ink = 0;
        for (int x = cellX; x < cellX + 34; ++x)
            for (int y = cellY; y < cellY + 34; ++y)
                ink += image.GetRed(x, y) < 100;
        EXPECT_GT(ink, 20) << std::hex << static_cast<int>(c);
    }
}

TEST(DerivedFont, LargerBoldAndUnderlined)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "fonts");
    frame.SetFont(FontFromRecord(CFontRecord{-12, FW_NORMAL, false, false, false, L"DejaVu Sans"}));
    wxFont larger;
    ASSERT_TRUE(CreateDerivedFont(larger, &frame, FontMakeLarger));
    // Heights are negative, so a larger font has a lower number. The step is one point in whole
    // pixels: at 96 dpi 96 / 72 gives 1, and -12 becomes -13.
    EXPECT_EQ(RecordFromFont(larger).m_height, -12 - ScreenDpiY() / 72);
    wxFont bold;
    ASSERT_TRUE(CreateBoldFont(bold, frame.GetFont()));
    EXPECT_EQ(bold.GetWeight(), wxFONTWEIGHT_BOLD);
    wxFont underlined;
    // Without a window to take a font from, a font must still be made.
    ASSERT_TRUE(CreateDerivedFont(underlined, nullptr, FontMakeUnderline));
    EXPECT_TRUE(underlined.GetUnderlined());
}

TEST(ComboHelpers, DataTextsAndNumbers)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "combo");
    auto* combo = new wxComboBox(&frame, wxID_ANY);
    const std::vector<intptr_t> data{10, 20, 30};
    FillComboFromStringArray(*combo, {L"ten", L"twenty", L"thirty"}, &data);
    // Filling selects nothing, and no selection reads as 0, so an item whose data is 0 could not
    // be told apart from it.
    EXPECT_EQ(GetComboSelectedData(*combo), 0);
    EXPECT_TRUE(SelectComboItemByData(*combo, 20));
    EXPECT_EQ(GetComboSelectedData(*combo), 20);
    EXPECT_FALSE(SelectComboItemByData(*combo, 99));
    EXPECT_EQ(SelectComboExactString(*combo, L"thirty"), 2);
    // The beginning of an item's text is not a match; -1 means none was found.
    EXPECT_EQ(SelectComboExactString(*combo, L"thirt"), -1);

    // The replacement text stands for zero only: with a null pointer zero is written as "0", and 5
    // is written as a number even though a text is given.
    SetComboTextInt(*combo, 0, L"auto");
    EXPECT_EQ(combo->GetValue(), "auto");
    SetComboTextInt(*combo, 0, nullptr);
    EXPECT_EQ(combo->GetValue(), "0");
    SetComboTextInt(*combo, 5, L"auto");
    EXPECT_EQ(GetComboTextAsInt(*combo), 5);
}

TEST(SmallDialog, CentresInTheWorkAreaAboveADockedPanel)
{
    TALVORN_REQUIRE_GUI();
    CScreenInfo screen;
    screen.m_width = 240;
    screen.m_height = 320;
    screen.m_workArea = {0, 0, 240, 320};
    screen.m_inputPanelOn = true;
    screen.m_inputPanelDocked = true;
    screen.m_inputPanel = {0, 240, 240, 320};
    // Must be in place before the placement is made, which takes the work area and the panel from
    // it.
    SetScreenInfoForTests(screen);
    CSmallDialog dialog(nullptr, "small");
    dialog.SetSize(200, 100);
    const CDialogPlacement placement = dialog.MakePlacement(nullptr);
    EXPECT_FALSE(placement.m_centre);
    // The panel covers the rows from 240 down, which leaves 240 x 240. A dialog of 200 x 100 is
    // then centred at (240 - 200) / 2 = 20 and (240 - 100) / 2 = 70; over the full height it would
    // be at 110.
    EXPECT_EQ(CenterOverWindow(placement), (CPoint{20, 70}));
    // Ends the override, so later tests do not see the made-up screen.
    SetScreenInfoForTests(std::nullopt);
}

// What a window lays out to its width is measured before the window is drawn
// at a width it was not measured at: a paint that comes before the size
// change's own turn draws what was measured at the new width.
TEST(WidthMeasure, AWindowIsMeasuredAtItsWidthBeforeItIsDrawnThere)
{
    TALVORN_REQUIRE_GUI();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "measure", wxDefaultPosition, wxSize(300, 200));
    auto* window = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(120, 100));
    std::vector<int> measured;
    // Holds, for each paint, the last width measured by then, or 0 if there was none, so its last
    // entry shows whether measuring came before drawing.
    std::vector<int> drawnAt;
    // Bound before the measure: it runs after it, as the window's drawing does.
    window->Bind(wxEVT_PAINT, [&](wxPaintEvent&) { drawnAt.push_back(measured.empty() ? 0 : measured.back()); });
    CWidthMeasure measure(*window, [&](int width) { measured.push_back(width); });
    frame->Show();
    talvorn::testing::PumpPending();
    // A paint as the toolkit sends it.
    const auto paint = [window] {
        std::unique_ptr<wxEvent> event(dynamic_cast<wxEvent*>(wxCLASSINFO(wxPaintEvent)->CreateObject()));
        ASSERT_NE(event, nullptr);
        event->SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(*event);
    };
    // A frame stretches its only child to fill it, so the width is read here instead of assuming
    // the 120 asked for.
    const int first = window->GetClientSize().x;
    paint();
    EXPECT_EQ(drawnAt.back(), first);
    // A new width, drawn before the size change's turn comes.
    window->SetSize(first + 80, 100);
    // Nothing is pumped between the resize and this paint, since that could deliver the size event
    // first and hide a missing measure.
    paint();
    EXPECT_EQ(drawnAt.back(), first + 80);
    // Nothing is measured twice at one width; measuring again asks anew.
    talvorn::testing::PumpPending();
    // The late size event brings a width the paint has already measured, so it must not add a
    // second entry.
    EXPECT_EQ(std::count(measured.begin(), measured.end(), first + 80), 1);
    const size_t count = measured.size();
    measure.MeasureAgain();
    // The callback runs inside the call, so the count rises without pumping, although the width is
    // unchanged.
    EXPECT_EQ(measured.size(), count + 1);
    // Destroy only queues the deletion and the pump carries it out, while the vectors that the
    // paint handler refers to still exist.
    frame->Destroy();
    talvorn::testing::PumpPending();
}

} // namespace
