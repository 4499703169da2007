/*
 * Reads dialog and icon resources from a test resource set and checks the parsed fields, then
 * feeds the parsers damaged bytes. The tests share one resource chain, built on first use, and
 * look resources up in it by type and id. Damage is applied to a copy or to a shortened span, so
 * the shared bytes stay as they were.
 */
#include "platform/DialogTemplate.h"
#include "platform/IconGroup.h"
#include "platform/Resource.h"

#include "ReaderTestResources.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talvorn;

namespace {

CResourceChain& Chain()
{
    static CResourceChain chain;
    // The comma expression runs Add as part of initializing a static, so the resources are added
    // once however often Chain() is called.
    static const bool added = (chain.Add(&resources::ReaderTest()), true);
    (void)added;
    return chain;
}

TEST(DialogTemplate, ReadsBackUnitsClassesIdsAndTexts)
{
    const auto dialog = LoadDialogTemplate(Chain(), 1400);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->m_caption, L"Test");
    EXPECT_EQ(dialog->m_faceName, L"Sans");
    EXPECT_EQ(dialog->m_pointSize, 8);
    EXPECT_EQ(dialog->m_rect, CRect::FromSize(0, 0, 160, 120));
    ASSERT_EQ(dialog->m_items.size(), 3u);
    const CDialogItemTemplate& edit = dialog->m_items[1];
    EXPECT_EQ(edit.m_id, 1401);
    EXPECT_EQ(edit.m_class, L"EDIT");
    EXPECT_EQ(edit.m_style, 0x50810080u);
    EXPECT_EQ(edit.m_rect, CRect::FromSize(8, 20, 60, 12));
    ASSERT_NE(dialog->FindItem(8000), nullptr);
    EXPECT_EQ(dialog->FindItem(8000)->m_text, L"Title");
    EXPECT_EQ(dialog->FindItem(1)->m_style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(dialog->FindItem(2), nullptr);
    // 1401 names an item inside dialog 1400, not a dialog of its own.
    EXPECT_FALSE(LoadDialogTemplate(Chain(), 1401));
}

TEST(DialogTemplate, RefusesCutGrownAndForeignBytes)
{
    const auto whole = Chain().Find(RT_DIALOG, 1400);
    ASSERT_FALSE(whole.empty());
    std::vector<unsigned char> bytes(whole.begin(), whole.end());
    // Each proper prefix has to be refused, from the empty one to the one a single byte short.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(ParseDialogTemplate(std::span(bytes.data(), length))) << length;
    bytes.push_back(0);
    EXPECT_FALSE(ParseDialogTemplate(bytes));
    bytes.pop_back();
    bytes[0] = 2; // another version
    EXPECT_FALSE(ParseDialogTemplate(bytes));
}

TEST(IconGroup, StoresEachImageAndPicksTheNearestSize)
{
    const auto group = ParseIconGroup(Chain().Find(RT_GROUP_ICON, 300));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->size(), 2u);
    EXPECT_EQ((*group)[0].m_width, 16);
    EXPECT_EQ((*group)[1].m_width, 32);
    // 24 is 8 away from both 16 and 32, and the tie goes to the larger; 23 is nearer to 16. Sizes
    // beyond either end take the nearest image.
    for (auto [size, expected] : std::vector<std::pair<int, int>>{{1, 16}, {16, 16}, {24, 32}, {23, 16}, {100, 32}}) {
        const auto image = FindIconImage(Chain(), 300, size);
        ASSERT_TRUE(image) << size;
        EXPECT_EQ(image->m_entry.m_width, expected) << size;
        EXPECT_EQ(image->m_bytes.size(), image->m_entry.m_size);
        EXPECT_EQ(image->m_bytes[1], 'P'); // the file's images were PNG
    }
    EXPECT_FALSE(FindIconImage(Chain(), 301, 16));
    EXPECT_EQ(PickIconImage({}, 16), nullptr);
    const auto bytes = Chain().Find(RT_GROUP_ICON, 300);
    EXPECT_FALSE(ParseIconGroup(bytes.first(bytes.size() - 1)));
}

} // namespace
