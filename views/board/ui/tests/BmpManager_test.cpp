// The picture manager over the built 96-dpi textures library.
#include "views/board/ui/BmpManager.h"

#include "platform/ProgramFolder.h"
#include "platform/ui/GraphicsSupport.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/dcmemory.h>

#include <gtest/gtest.h>

#include <string>

using namespace talvorn;
using talvorn::testing::PixelAt;

namespace {

// Widens the path byte by byte, which gives the right name only for ASCII paths.
std::wstring LibraryPath(const std::string& name)
{
    const std::string path = std::string(TALVORN_BINARY_DIR) + "/lib/" + name;
    return std::wstring(path.begin(), path.end());
}

// The manager's callback writes to m_reports through `this`. That works during SetUp because both
// members already exist by then. Each test gets a new fixture, so counts and reports start empty.
class BmpManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        m_manager = std::make_unique<CBmpManager>(LibraryPath("libZNTextures.096.so"),
                                                  [this](const std::wstring& m) { m_reports.push_back(m); });
    }
    std::unique_ptr<CBmpManager> m_manager;
    std::vector<std::wstring> m_reports;
};

TEST_F(BmpManagerTest, TablesHoldTheCarriedSizes)
{
    EXPECT_TRUE(m_reports.empty());
    ASSERT_EQ(m_manager->m_boards.size(), 3u);
    ASSERT_EQ(m_manager->m_pieces.size(), 9u);
    // Two sizes rather than the fixed list show that the plain boards took theirs from the first
    // board. Sizes ascend, so index 1 is the larger.
    ASSERT_EQ(m_manager->m_plainBoards.size(), 2u);
    EXPECT_EQ(m_manager->m_plainBoards[1].m_size, 40);
    EXPECT_EQ(m_manager->GetPiecesName(0), L"Talvorn");
    EXPECT_FALSE(m_manager->GetBoardName(2).empty());
    // Index 3 is one past the last board and must give an empty name instead of reading outside
    // the table.
    EXPECT_EQ(m_manager->GetBoardName(3), L"");
}

TEST_F(BmpManagerTest, AcquireChoosesTheSizeAndLoadsThePicture)
{
    auto& sizes = m_manager->m_pieces[0].m_sizes;
    // A wish of 39 falls back to 25 because 40 would be too large, and 100 is capped at 40. A
    // `used` of 0 marks the wish below the smallest size, where the result is null and the size
    // stays untouched.
    const struct {
        int wanted;
        int used;
    } cases[] = {{39, 25}, {40, 40}, {100, 40}, {24, 0}};
    for (const auto& c : cases) {
        int size = c.wanted;
        PictureHandle picture = m_manager->AcquireTexture(sizes, size);
        if (c.used == 0) {
            EXPECT_EQ(picture, nullptr);
            EXPECT_EQ(size, c.wanted);
            continue;
        }
        ASSERT_NE(picture, nullptr) << c.wanted;
        EXPECT_EQ(size, c.used);
        // Six cells by two: at 40 the sheet measures 240 by 80.
        EXPECT_EQ(picture->Width(), 6 * c.used);
        EXPECT_EQ(picture->Height(), 2 * c.used);
        EXPECT_TRUE(picture->AlphaCell(0).IsOk()) << "the PNG sheet is preferred";
        m_manager->ReleaseTexture(picture);
    }
    // Set 8 has only GIF sheets: keyed on magenta.
    int size = 40;
    PictureHandle gif = m_manager->AcquireTexture(m_manager->m_pieces[8].m_sizes, size);
    ASSERT_NE(gif, nullptr);
    EXPECT_TRUE(gif->IsKeyed());
    m_manager->ReleaseTexture(gif);
    // `size` is still 40 after the GIF sheet, so the board has to be 8 x 40 = 320 wide.
    PictureHandle board = m_manager->AcquireTexture(m_manager->m_boards[0].m_sizes, size);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Width(), 320);
    EXPECT_TRUE(board->Turned().IsOk());
    m_manager->ReleaseTexture(board);
}

// Wishes of 45 and 40 both settle on the entry of 40, so the two handles must be the same address
// with a count of 2.
TEST_F(BmpManagerTest, UsersShareAPictureUntilTheLastReleases)
{
    auto& sizes = m_manager->m_boards[1].m_sizes;
    int first = 45;
    int second = 40;
    PictureHandle a = m_manager->AcquireTexture(sizes, first);
    PictureHandle b = m_manager->AcquireTexture(sizes, second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(sizes[1].m_refs, 2);
    m_manager->ReleaseTexture(a);
    EXPECT_EQ(sizes[1].m_refs, 1);
    EXPECT_NE(sizes[1].m_picture, nullptr);
    // This is the last release and frees the picture. From here on `b` may be passed as a lookup
    // key but must not be dereferenced.
    m_manager->ReleaseTexture(b);
    EXPECT_EQ(sizes[1].m_refs, 0);
    EXPECT_EQ(sizes[1].m_picture, nullptr);
    // Released again or never handed out: ignored.
    m_manager->ReleaseTexture(b);
    m_manager->ReleaseTexture(nullptr);
    EXPECT_EQ(sizes[1].m_refs, 0);
}

TEST_F(BmpManagerTest, RedrawPlainBoardsRecoloursABoardInUse)
{
    // Solid drawing gives one exact colour per square; the gradient would make the pixel values
    // depend on the height within the square.
    SetDrawingLibraryAvailable(false);
    int size = 40;
    PictureHandle plain = m_manager->AcquirePlainBoard(size);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Width(), 320);
    // With squares of 40, x = 60 lies in column 1 and y = 20 in row 0. Their sum is odd, so this
    // is a dark square; (20, 20) is a light one.
    EXPECT_EQ(FromWxColour(PixelAt(plain->Bitmap(), 60, 20)), kSilver);
    m_manager->m_darkColour = MakeRGB(0, 100, 0);
    // The handle is kept across the redraw, which shows that the bitmap is repainted in place.
    m_manager->RedrawPlainBoards();
    EXPECT_EQ(FromWxColour(PixelAt(plain->Bitmap(), 60, 20)), MakeRGB(0, 100, 0));
    EXPECT_EQ(FromWxColour(PixelAt(plain->Bitmap(), 20, 20)), MakeRGB(255, 255, 255));
    // The turned copy the flipped board draws follows.
    EXPECT_EQ(FromWxColour(PixelAt(plain->Turned(), 319 - 60, 319 - 20)), MakeRGB(0, 100, 0));
    m_manager->ReleaseTexture(plain);
    // Put back because the switch is not part of the fixture and would carry over into later
    // tests.
    SetDrawingLibraryAvailable(true);
}

TEST_F(BmpManagerTest, SettingsRoundTrip)
{
    CSettingsStore settings;
    m_manager->m_board = -1;
    m_manager->m_pieceSet = 4;
    m_manager->m_darkColour = 0x123456;
    m_manager->SaveSettings(settings);
    EXPECT_EQ(settings.GetInt(L"BmpManager:DefaultBoard", 0), -1);
    // A second manager starts from its own defaults, so values that match the first one's changes
    // can only have come through the store. The light colour was never changed and must come back
    // as the default white.
    CBmpManager other(LibraryPath("libZNTextures.096.so"), {});
    other.LoadSettings(settings);
    EXPECT_EQ(other.m_board, -1);
    EXPECT_EQ(other.m_pieceSet, 4);
    EXPECT_EQ(other.m_darkColour, 0x123456u);
    EXPECT_EQ(other.m_lightColour, 0xFFFFFFu);
}

TEST(BmpManager, LoadsTheLibraryFromTheProgramFolder)
{
    TALVORN_REQUIRE_GUI();
    const std::string folder = std::string(TALVORN_BINARY_DIR) + "/bin";
    // The override is needed only while the default constructor builds the path, so it is lifted
    // straight after.
    SetProgramFolderOverride(std::wstring(folder.begin(), folder.end()));
    CBmpManager manager;
    SetProgramFolderOverride(L"");
    EXPECT_EQ(manager.m_boards.size(), 3u);
    EXPECT_EQ(manager.m_pieces.size(), 9u);
}

// Both paths make CTextureLibrary::Load return null and so take the same branch of BindLibrary:
// one report naming the path, empty tables, and plain boards that work without a library.
TEST(BmpManager, IncompleteOrMissingLibraryIsReportedOnceAndPlainBoardsRemain)
{
    TALVORN_REQUIRE_GUI();
    for (const std::wstring& path :
         {LibraryPath("fixtures/libtextures_incomplete.so"), std::wstring(L"/nonexistent/libZNTextures.so")}) {
        std::vector<std::wstring> reports;
        CBmpManager manager(path, [&](const std::wstring& m) { reports.push_back(m); });
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(path), std::wstring::npos);
        EXPECT_TRUE(manager.m_boards.empty());
        EXPECT_TRUE(manager.m_pieces.empty());
        // Seven sizes come from the fixed list, against the two taken from a loaded library.
        EXPECT_EQ(manager.m_plainBoards.size(), 7u);
        EXPECT_EQ(manager.GetPiecesName(0), L"");
        int size = 35;
        PictureHandle plain = manager.AcquirePlainBoard(size);
        ASSERT_NE(plain, nullptr);
        // 30 is the largest size in that list not above 35, and it is written back to the caller.
        EXPECT_EQ(size, 30);
        manager.ReleaseTexture(plain);
    }
}

} // namespace
