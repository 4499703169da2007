// The program's compiled menus and accelerator tables against the command
// table: every command they carry is one of its lines.
#include "TalvornResources.h"
#include "platform/CommandTable.h"
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvorn;

namespace {

void CollectMenuCommands(const std::vector<CMenuItemData>& items, std::vector<unsigned>& commands)
{
    for (const CMenuItemData& item : items) {
        if (item.IsPopup())
            CollectMenuCommands(item.m_items, commands);
        else if (!item.IsSeparator())
            commands.push_back(item.m_id);
    }
}

TEST(ProgramCommands, EveryMenuAndAcceleratorCommandIsALineOfTheCommandTable)
{
    CResourceChain chain;
    chain.Add(&resources::Talvorn());
    std::vector<unsigned> commands;
    for (uint32_t menu : {128u, 239u}) {
        const auto items = ParseMenuResource(chain.Find(RT_MENU, menu));
        ASSERT_TRUE(items) << "menu " << menu;
        CollectMenuCommands(*items, commands);
    }
    for (uint32_t table : {128u, 400u}) {
        const auto records = ParseAcceleratorResource(chain.Find(RT_ACCELERATOR, table));
        ASSERT_FALSE(records.empty()) << "accelerators " << table;
        for (const CAcceleratorRecord& record : records)
            commands.push_back(record.m_command);
    }
    ASSERT_GT(commands.size(), 80u);
    for (unsigned command : commands)
        EXPECT_NE(CommandName(command), nullptr) << "command " << command << " is not in the command table";
    EXPECT_STREQ(CommandName(109), "ID_NULL_MOVE");
    EXPECT_STREQ(CommandName(32777), "ID_NEW_GAME");
}

} // namespace
