/*
 * Checks the lookup of picture sizes, the removal of sizes without a usable picture, and the
 * loading of a textures library with its error texts. The first two work on tables built in the
 * tests. The loading tests use shared libraries from the build directory, and the one for the full
 * library is skipped when that library cannot be loaded.
 */
#include "views/board/TextureLibrary.h"

#include <gtest/gtest.h>

#include <string>

using namespace talvorn;

namespace {

const unsigned char kBytes[] = {1, 2, 3};

// An expected 0 stands for a null result, which comes when the wanted size is below the smallest
// entry, as 24 is below 25.
TEST(TextureLibrary, FindSizeTakesTheLargestNotAboveTheWantedSize)
{
    std::vector<CTextureSizeInfo> sizes = {{25, 1072}, {40, 1074}};
    const struct {
        int wanted;
        int expected;
    } cases[] = {{39, 25}, {40, 40}, {100, 40}, {25, 25}, {24, 0}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        const CTextureSizeInfo* found = FindSize(sizes, c.wanted);
        EXPECT_EQ(found ? found->m_size : 0, c.expected) << c.wanted;
    }
    std::vector<CTextureSizeInfo> ties = {{30, 1}, {30, 2}};
    // Of two equal sizes the first in the table is taken.
    EXPECT_EQ(FindSize(ties, 31)->m_resId, 1);
    std::vector<CTextureSizeInfo> none;
    EXPECT_EQ(FindSize(none, 40), nullptr);
}

// The entries share the same bytes, so the resource's type and id alone decide. Set 10 keeps 20,
// 25 and 40 and loses 23 (BMP), 30 (JPG) and 47 (no entry). Set 11 loses all its sizes and is
// removed with them.
TEST(TextureLibrary, DropsSizesWhosePictureTheLoaderCannotRead)
{
    // 1: GIF, 2: PNG, 3: TIFF, 4: BMP only, 5: JPG only, 6: absent.
    const TalvornResourceEntry entries[] = {
        {"GIF", 1, 0, kBytes, 3}, {"PNG", 2, 0, kBytes, 3}, {"TIFF", 3, 0, kBytes, 3},
        {"BMP", 4, 0, kBytes, 3}, {"JPG", 5, 0, kBytes, 3},
    };
    const CResourceModule module(L"fixture", entries);
    std::vector<CTextureSetInfo> table = {
        {10, {{20, 1}, {23, 4}, {25, 2}, {30, 5}, {40, 3}, {47, 6}}},
        {11, {{20, 4}, {25, 5}, {40, 6}}},
        {12, {{60, 3}}},
    };
    DropEmptySets(table, module);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].m_nameId, 10);
    ASSERT_EQ(table[0].m_sizes.size(), 3u);
    EXPECT_EQ(table[0].m_sizes[0].m_size, 20);
    EXPECT_EQ(table[0].m_sizes[1].m_size, 25);
    EXPECT_EQ(table[0].m_sizes[2].m_size, 40);
    // The set after the dropped one moves down.
    EXPECT_EQ(table[1].m_nameId, 12);
}

TEST(TextureLibrary, ReportsAMissingFileOrFunction)
{
    std::wstring error;
    EXPECT_EQ(CTextureLibrary::Load(L"/nonexistent/libZNTextures.so", error), nullptr);
    EXPECT_NE(error.find(L"/nonexistent/libZNTextures.so"), std::wstring::npos);

    const std::string path = std::string(TALVORN_BINARY_DIR) + "/lib/fixtures/libtextures_incomplete.so";
    // Emptied so that text from the first failure cannot satisfy the check below.
    error.clear();
    EXPECT_EQ(CTextureLibrary::Load(std::wstring(path.begin(), path.end()), error), nullptr);
    // GetPiecesCount exists; the next one bound is the first missing.
    EXPECT_NE(error.find(L"GetBoardsCount is missing"), std::wstring::npos) << std::string(error.begin(), error.end());
}

TEST(TextureLibrary, ReadsTheBuiltLibrary)
{
    const std::string path = std::string(TALVORN_BINARY_DIR) + "/lib/libZNTextures.096.so";
    std::wstring error;
    auto library = CTextureLibrary::Load(std::wstring(path.begin(), path.end()), error);
    if (!library) GTEST_SKIP() << "textures library not built: " << std::string(error.begin(), error.end());
    const auto boards = library->ReadBoards();
    const auto pieces = library->ReadPieces();
    // The counts are asserted before the loop and before pieces[0] is read, which needs a filled
    // table.
    ASSERT_EQ(boards.size(), 3u);
    ASSERT_EQ(pieces.size(), 9u);
    for (const auto& table : {boards, pieces})
        for (const CTextureSetInfo& set : table) {
            ASSERT_EQ(set.m_sizes.size(), 2u);
            EXPECT_EQ(set.m_sizes[0].m_size, 25);
            EXPECT_EQ(set.m_sizes[1].m_size, 40);
        }
    EXPECT_EQ(library->LoadString(pieces[0].m_nameId), L"Talvorn");
    EXPECT_EQ(library->LoadString(1), L"");
}

} // namespace
