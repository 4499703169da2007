// Each resolution variant of the resource extension library, loaded as the
// program loads it: toolbars, picture strips, small pictures and icons.
#include "widgets/ui/IconStatic.h"
#include "widgets/ui/ImageToolBar.h"
#include "platform/IconGroup.h"
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/ResourcesWx.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace talvorn;

namespace {

// Toolbar id -> its items in order. 0 is a separator: it counts as an item of the toolbar but has
// no cell in the picture strip.
const std::map<uint32_t, std::vector<unsigned>> kToolbars = {
    {128, {32794, 32798, 0, 32799, 32800, 32805, 0, 32801, 32802}},
    {134, {2, 0, 32886, 32885, 124, 0, 32808, 32794, 32798, 0, 32802}},
    {137, {2, 0, 33024}},
    {150, {2, 0, 32807, 32808, 32809, 0, 32810, 32811, 0, 32852, 32854}},
    {172, {32876, 32877, 0, 32844, 0, 32841, 32843, 32842, 0, 32840}},
    {174, {2, 0, 32883, 0, 32885, 124, 0, 121, 122, 123, 0, 32884}},
    {175, {2, 0, 1104}},
    {204, {32972, 0, 116, 117, 118}},
    {221, {2}},
    {298, {2, 0, 299, 300}},
    {305, {2, 0, 306, 307, 308, 316, 0, 317, 382, 383}},
    {384, {2, 0, 385}},
    {392, {2, 0, 393}},
    {1220, {2, 0, 1222, 1223}},
    {1230, {2, 0, 1232, 1233}},
    {1264, {2, 0, 1266, 1267, 1268}},
    {8004, {2, 0, 546, 547}},
};

// Strip id -> the toolbar whose buttons it shows.
const std::map<uint32_t, uint32_t> kFurtherStrips = {
    {440, 128}, {441, 150}, {442, 384}, {443, 174},  {444, 175},   {445, 204},   {446, 137},
    {447, 298}, {448, 305}, {449, 392}, {450, 8004}, {1221, 1220}, {1231, 1230}, {1265, 1264},
};

// Counts the cells a toolbar's strip needs: 128 lists nine items, two of them separators, so
// seven. An id that isn't in kToolbars throws from at().
size_t ButtonCount(uint32_t toolbar)
{
    const auto& items = kToolbars.at(toolbar);
    return static_cast<size_t>(std::count_if(items.begin(), items.end(), [](unsigned c) { return c != 0; }));
}

// Reads a little-endian word, so 34 12 gives 0x1234. Nothing checks the range here: the caller
// must know that at + 1 is inside.
uint16_t U16(std::span<const unsigned char> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Little-endian like U16. The top byte is shifted as unsigned and the whole is then cast, so FF FF
// FF FF gives -1.
int32_t I32(std::span<const unsigned char> bytes, size_t at)
{
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// A depth of 0 means that no bitmap was recognised, which fails the tests' comparisons without a
// separate error.
struct PlainBitmap {
    CSize m_size;
    int m_bitsPerPixel = 0;
};
// Size and depth from a plain bitmap's file and information headers.
PlainBitmap ReadPlainBitmap(std::span<const unsigned char> bytes)
{
    // 30 bytes reach just past the last field read, the two-byte depth at offset 28.
    if (bytes.size() < 30 || bytes[0] != 'B' || bytes[1] != 'M') return {};
    // The height's sign only tells the row order (negative is top row first), so the size takes
    // its absolute value.
    return {CSize(I32(bytes, 18), std::abs(I32(bytes, 22))), U16(bytes, 28)};
}

// The picture sizes an icon file (the icon group's bytes) holds.
// The widths of the group's images; each image is stored and square.
std::set<int> IconSizes(const CResourceModule& module, uint32_t id)
{
    std::set<int> sizes;
    // A missing or unreadable group leaves the set empty, which the caller sees as a mismatch with
    // the sizes it expects.
    const auto group = ParseIconGroup(module.Find(NumberedType(RT_GROUP_ICON), id, kEnglishLanguage));
    if (!group) return sizes;
    for (const CIconGroupEntry& entry : *group) {
        EXPECT_EQ(entry.m_width, entry.m_height);
        // The group only describes its images; each is a resource of its own, and its stored
        // length must agree with the group's entry.
        EXPECT_EQ(module.Find(NumberedType(RT_ICON), entry.m_iconId, kEnglishLanguage).size(), entry.m_size);
        sizes.insert(entry.m_width);
    }
    return sizes;
}

// Loads one variant for each test; the parameter is its resolution in dots per inch, which picks
// the file and scales the expected sizes.
class ParvelleLibraryTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        char suffix[8];
        // Pads to three digits, as the file names need: 96 becomes "096".
        std::snprintf(suffix, sizeof suffix, "%03d", GetParam());
        m_path = std::string(TALVORN_BINARY_DIR) + "/lib/libParvelle." + suffix + ".so";
        std::wstring error;
        m_module = CResourceLibrary::Load(std::wstring(m_path.begin(), m_path.end()), error);
        // A fatal failure here keeps the test body from running with a null module.
        ASSERT_TRUE(m_module) << m_path;
        m_chain.Add(m_module.get());
        EnsureImageHandlers();
        m_cell = CSize(ScaleBy(21, GetParam()), ScaleBy(20, GetParam()));
    }

    std::string m_path;
    std::unique_ptr<CResourceLibrary> m_module;
    // Is given a bare pointer to m_module's library. Declared after it, the chain is destroyed
    // first and never outlives what it points to.
    CResourceChain m_chain;
    CSize m_cell;
};

TEST_P(ParvelleLibraryTest, ToolbarsListTheirButtonsInCellsOfTwentyOneByTwenty)
{
    // Pins the unscaled cell once; the other variants are compared with whatever ScaleBy makes of
    // it.
    if (GetParam() == 96) {
        EXPECT_EQ(m_cell, CSize(21, 20));
    }
    for (const auto& [id, items] : kToolbars) {
        SCOPED_TRACE(id);
        const auto bytes = m_chain.Find(RT_TOOLBAR, id);
        // The header is four words: version, cell width, cell height and item count. The item ids
        // follow from offset 8.
        ASSERT_GE(bytes.size(), 8u);
        EXPECT_EQ(U16(bytes, 0), 1); // version
        ASSERT_EQ(U16(bytes, 6), items.size());
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(U16(bytes, 8 + 2 * i), items[i]) << "item " << i;
        // The program's own parser must find the same cell size in the bytes just read by hand.
        CToolBarResource toolbar;
        ASSERT_TRUE(ParseToolBarResource(bytes, toolbar));
        EXPECT_EQ(toolbar.m_imageSize, m_cell);
    }
}

TEST_P(ParvelleLibraryTest, StripsHoldOneCellPerButtonAsPlainBitmapsAndAlphaPictures)
{
    std::map<uint32_t, size_t> strips;
    // 134 and 172 are toolbars without a strip of their own, so for them the bitmap must be
    // absent.
    for (const auto& [id, items] : kToolbars)
        if (id != 134 && id != 172)
            strips[id] = ButtonCount(id);
        else
            EXPECT_FALSE(m_module->Contains(NumberedType(RT_BITMAP), id)) << id;
    // A further strip has as many cells as the toolbar it belongs to: 1231 takes 1230's three.
    for (const auto& [id, toolbar] : kFurtherStrips)
        strips[id] = ButtonCount(toolbar);
    EXPECT_EQ(strips.at(450), 3u); // 8004's close, "Up" and the third button each get a cell

    for (const auto& [id, cells] : strips) {
        SCOPED_TRACE(id);
        const PlainBitmap bitmap = ReadPlainBitmap(m_module->Find(NumberedType(RT_BITMAP), id, kEnglishLanguage));
        EXPECT_EQ(bitmap.m_bitsPerPixel, 8);
        // Cells lie side by side in one row: the seven of 128 at 96 dpi make 147 by 20 pixels.
        EXPECT_EQ(bitmap.m_size, CSize(static_cast<int>(cells) * m_cell.cx, m_cell.cy));
        const wxImage png = DecodeImage(m_module->Find("PNG", id, kEnglishLanguage));
        ASSERT_TRUE(png.IsOk());
        EXPECT_EQ(png.GetWidth(), static_cast<int>(cells) * m_cell.cx);
        EXPECT_EQ(png.GetHeight(), m_cell.cy);
        ASSERT_TRUE(png.HasAlpha());
        // Every cell has a drawing on a transparent ground.
        for (size_t cell = 0; cell < cells; ++cell) {
            // Alpha from 1 to 128 counts as neither, so soft edges can't help a cell pass. At 96
            // dpi each count must exceed 21 of the cell's 420 pixels.
            int opaque = 0, clear = 0;
            for (int y = 0; y < m_cell.cy; ++y)
                for (int x = 0; x < m_cell.cx; ++x) {
                    const unsigned char alpha = png.GetAlpha(static_cast<int>(cell) * m_cell.cx + x, y);
                    opaque += alpha > 128;
                    clear += alpha == 0;
                }
            EXPECT_GT(opaque, m_cell.cx) << "cell " << cell;
            EXPECT_GT(clear, m_cell.cx) << "cell " << cell;
        }
    }
}

// The further strips are the toolbars' disabled pictures: greys only (the
// toolbar's own strip has colour), light and, in the alpha picture, faded.
TEST_P(ParvelleLibraryTest, DisabledStripsAreGreyed)
{
    // Grey means that the three channels lie within 8 of each other, which leaves room for
    // rounding: 100, 104, 108 is grey, 100, 104, 109 is not.
    const auto colourful = [](const wxImage& image, int x, int y) {
        const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
        return std::max({r, g, b}) - std::min({r, g, b}) > 8;
    };
    for (const auto& [id, toolbar] : kFurtherStrips) {
        SCOPED_TRACE(id);
        const wxImage png = DecodeImage(m_module->Find("PNG", id, kEnglishLanguage));
        const wxImage plain = LoadBitmapResource(m_chain, id);
        ASSERT_TRUE(png.IsOk() && png.HasAlpha());
        ASSERT_TRUE(plain.IsOk());
        int coloured = 0, dark = 0, opaque = 0;
        for (int y = 0; y < png.GetHeight(); ++y)
            for (int x = 0; x < png.GetWidth(); ++x) {
                // Where the alpha picture is clear there is no drawing, so the plain bitmap's
                // background at that spot isn't judged either. Both pictures are read at the same
                // x and y and so must have the same size.
                if (png.GetAlpha(x, y) == 0) continue;
                coloured += colourful(png, x, y) || colourful(plain, x, y);
                // Red alone can stand for the brightness, since the colour count must be 0 and the
                // channels then differ by 8 at most.
                dark += png.GetRed(x, y) < 100 || plain.GetRed(x, y) < 100;
                opaque += png.GetAlpha(x, y) == 255;
            }
        EXPECT_EQ(coloured, 0);
        EXPECT_EQ(dark, 0);
        EXPECT_EQ(opaque, 0);
    }
    // Runs the same colour test on an enabled strip, which shows that it does fire and that the
    // zero counts above mean something.
    const wxImage enabled = DecodeImage(m_module->Find("PNG", 392, kEnglishLanguage));
    int coloured = 0;
    for (int y = 0; y < enabled.GetHeight(); ++y)
        for (int x = 0; x < enabled.GetWidth(); ++x)
            coloured += enabled.GetAlpha(x, y) > 0 && colourful(enabled, x, y);
    EXPECT_GT(coloured, m_cell.cx) << "the training statistics' own strip draws its close cross in red";
}

TEST_P(ParvelleLibraryTest, SmallPicturesAndIconsComeInTheirSizes)
{
    // Sizes at 96 dpi; the bitmaps are expected scaled to the variant's resolution, and without an
    // alpha picture beside them.
    const std::map<uint32_t, CSize> small = {{167, {14, 14}}, {168, {14, 14}}, {326, {14, 14}},
                                             {327, {14, 14}}, {230, {16, 16}}, {193, {116, 105}}};
    for (const auto& [id, size] : small) {
        const PlainBitmap bitmap = ReadPlainBitmap(m_chain.Find(RT_BITMAP, id));
        EXPECT_EQ(bitmap.m_size, CSize(ScaleBy(size.cx, GetParam()), ScaleBy(size.cy, GetParam()))) << id;
        EXPECT_FALSE(m_module->Contains("PNG", id)) << id;
    }
    // Icon sizes, unlike the bitmaps', are the same in every variant. Some groups add their own:
    // 186 must hold 16, 21, 23, 32, 48 and 64.
    const std::set<int> common = {16, 32, 48, 64};
    for (uint32_t id : {179u, 180u, 182u, 184u, 186u, 187u, 414u, 415u, 416u, 417u, 418u}) {
        std::set<int> expected = common;
        if (id == 186 || id == 187) expected.insert({21, 23});
        if (id >= 414) expected.insert(43);
        EXPECT_EQ(IconSizes(*m_module, id), expected) << id;
    }
}

TEST_P(ParvelleLibraryTest, ExportsNothingButTheResourceTable)
{
    void* handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(dlsym(handle, "TalvornResourceTable"), nullptr);
    char table[64]; // the table's C++ accessor, talvorn::resources::ParvelleNNN()
    // The 11 in the mangled name is the length of "Parvelle" plus three digits, so it holds only
    // while the number is padded to three.
    std::snprintf(table, sizeof table, "_ZN7talvorn9resources11Parvelle%03dEv", GetParam());
    // The accessor must not be found by name: only the table's unmangled symbol is meant to be
    // visible.
    EXPECT_EQ(dlsym(handle, table), nullptr);
    dlclose(handle);
}

TEST_P(ParvelleLibraryTest, KeyAssignmentToolbarLoadsThreeTools)
{
    TALVORN_REQUIRE_GUI();
    wxFrame frame(nullptr, wxID_ANY, "toolbar");
    // The frame owns the toolbar as its child window and deletes it, so there is no delete here.
    auto* toolbar = new CImageToolBar(&frame, wxID_ANY, m_chain);
    ASSERT_TRUE(toolbar->LoadToolBarImages(1230, 1231));
    // The separator is one of the four tools but has no picture, hence three images in each list
    // below.
    EXPECT_EQ(toolbar->GetToolsCount(), 4u); // close, separator, add, remove
    EXPECT_EQ(toolbar->NormalImages().size(), 3u);
    EXPECT_EQ(toolbar->DisabledImages().size(), 3u);
    EXPECT_EQ(toolbar->ImageSize(), wxSize(m_cell.cx, m_cell.cy));
    EXPECT_TRUE(toolbar->ImagesFromPictures());
}

// Runs every TEST_P above once for each resolution; the names end in dpi96, dpi128 and dpi192.
INSTANTIATE_TEST_SUITE_P(Variants, ParvelleLibraryTest, ::testing::Values(96, 128, 192),
                         [](const auto& info) { return "dpi" + std::to_string(info.param); });

// The about dialog's program icon 179 is the library's; a single icon image
// id is found before a group; 0 and an id nobody holds remove the icon.
TEST(ParvelleIcons, IconStaticShowsIconsAndGroupsByIdAndRemovesForNone)
{
    TALVORN_REQUIRE_GUI();
    std::wstring error;
    const std::string path = std::string(TALVORN_BINARY_DIR) + "/lib/libParvelle.096.so";
    const auto module = CResourceLibrary::Load(std::wstring(path.begin(), path.end()), error);
    ASSERT_TRUE(module) << path;
    CResourceChain chain;
    chain.Add(module.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    auto* icon = new CIconStatic(frame, 289);
    // The order matters: 179 is shown again before 9999 so that there is an icon to remove, and 1
    // comes last because its width is checked after the loop.
    const struct {
        uint32_t id;
        bool shown;
    } cases[] = {{179, true}, {0, false}, {179, true}, {9999, false}, {1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(icon->SetIconResource(c.id, chain), c.shown) << c.id;
        EXPECT_EQ(icon->GetIcon().IsOk(), c.shown) << c.id;
    }
    EXPECT_EQ(icon->GetIcon().GetWidth(), 16) << "image 1 is the first of group 179's, the 16-pixel one";
    // Destroy only schedules a top-level window for deletion; handling the pending events lets it
    // go before the module and the chain do.
    frame->Destroy();
    talvorn::testing::PumpPending();
}

} // namespace
