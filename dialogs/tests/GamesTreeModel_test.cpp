// The games tree: groups by White name in database order, Black names under
// them, "?" as no Black name, and a failing header that ends the reading.
#include "dialogs/GamesTreeModel.h"

#include "dialogs/tests/FakeGameDatabase.h"

#include <gtest/gtest.h>

using namespace talvorn;
using talvorn::testing::CFakeGameDatabase;

namespace {

TEST(GamesTreeModel, GroupsByWhiteAndKeepsTheDatabaseOrder)
{
    CFakeGameDatabase database(
        {{L"Anna", L"Bert"}, {L"Carl", L"?"}, {L"Anna", L"Dora"}, {L"Eve", L""}, {L"Carl", L"Finn"}, {L"Eve", L"?"}});
    CGamesTreeModel model;
    EXPECT_EQ(model.Fill(&database), L"");
    const auto& groups = model.GetGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].m_white, L"Anna");
    EXPECT_EQ(groups[0].m_game, -1);
    ASSERT_EQ(groups[0].m_items.size(), 2u);
    EXPECT_EQ(groups[0].m_items[0].m_black, L"Bert");
    EXPECT_EQ(groups[0].m_items[0].m_game, 0);
    EXPECT_EQ(groups[0].m_items[1].m_black, L"Dora");
    EXPECT_EQ(groups[0].m_items[1].m_game, 2);
    EXPECT_EQ(groups[1].m_game, 1); // "?" is the group itself
    ASSERT_EQ(groups[1].m_items.size(), 1u);
    EXPECT_EQ(groups[2].m_game, 5); // the last game without a Black name wins
    EXPECT_TRUE(groups[2].m_items.empty());
    // A double tap on a group that only groups opens its first game.
    EXPECT_EQ(CGamesTreeModel::GameOfActivatedGroup(groups[0]), 0);
    EXPECT_EQ(CGamesTreeModel::GameOfActivatedGroup(groups[1]), 1);
    EXPECT_EQ(CGamesTreeModel::GameOfActivatedGroup(CGamesTreeGroup{}), -1);
}

TEST(GamesTreeModel, EmptyMissingAndFailingDatabases)
{
    CGamesTreeModel model;
    CFakeGameDatabase empty({});
    EXPECT_EQ(model.Fill(&empty), L"");
    EXPECT_TRUE(model.GetGroups().empty());
    EXPECT_EQ(model.Fill(nullptr), L"");
    CFakeGameDatabase failing({{L"A", L"B"}, {L"C", L"D"}, {L"A", L"E"}, {L"F", L"G"}, {L"H", L"I"}}, 3);
    EXPECT_EQ(model.Fill(&failing), L"Game 3 is damaged.");
    ASSERT_EQ(model.GetGroups().size(), 2u); // the games before the failure stay
    EXPECT_EQ(model.GetGroups()[0].m_items.size(), 2u);
}

} // namespace
