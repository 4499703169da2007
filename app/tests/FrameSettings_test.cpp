/*
 * Checks how the move entry action, the forward mode and the kept keys travel between a settings
 * store and the objects holding them. Whatever is written goes to a second store, so a value found
 * there can only come from the Store call.
 */
#include "app/FrameSettings.h"

#include "app/DescrCmdTarget.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

TEST(FrameSettings, MoveEntryActionAndForwardModeOnlyTakeValuesTheyName)
{
    CDescrCmdTarget commands;
    CSettingsStore settings;
    // Missing: the defaults stay.
    LoadGameCommandSettings(settings, commands);
    EXPECT_EQ(commands.GetRememberedAction(), MoveEntryAction::Ask);
    EXPECT_EQ(commands.GetForwardMode(), ForwardMode::AskAtBranch);

    const struct {
        int stored;
        MoveEntryAction action;
    } actions[] = {{2048, MoveEntryAction::NewMainLine}, {4096, MoveEntryAction::ReplaceNext},
                   {256, MoveEntryAction::Overwrite},    {0, MoveEntryAction::Overwrite},
                   {-1, MoveEntryAction::Overwrite},     {100, MoveEntryAction::Overwrite}};
    commands.SetRememberedAction(MoveEntryAction::Overwrite);
    for (const auto& [stored, action] : actions) {
        settings.SetInt(kMoveEnterTypeKey, stored);
        LoadGameCommandSettings(settings, commands);
        EXPECT_EQ(commands.GetRememberedAction(), action) << stored;
        // Back to a known action, so a row cannot pass on what the previous one left.
        commands.SetRememberedAction(MoveEntryAction::Overwrite);
    }
    // 3 and -1 load as the same mode as 2.
    for (const int mode : {2, 3, -1}) {
        settings.SetInt(kGotoTypeKey, mode);
        LoadGameCommandSettings(settings, commands);
        EXPECT_EQ(commands.GetForwardMode(), ForwardMode::NotationOrder) << mode;
    }

    commands.SetRememberedAction(MoveEntryAction::NewVariation);
    commands.SetForwardMode(ForwardMode::FollowLine);
    CSettingsStore written;
    StoreGameCommandSettings(written, commands);
    EXPECT_EQ(written.GetInt(kMoveEnterTypeKey, 0), 512);
    EXPECT_EQ(written.GetInt(kGotoTypeKey, 0), 1);
}

TEST(FrameSettings, KeptKeysGoBackAsTheyWereReadAndTheBookPaneSaysWhichBook)
{
    CSettingsStore settings;
    settings.SetInt(kKeepAliveKey, 1);
    settings.SetInt(kOnlineBookKey, 1);
    CFrameKeptSettings kept;
    kept.Load(settings);

    CSettingsStore written;
    // Null means that no pane says which book is shown, so the value loaded earlier is written
    // back.
    kept.Store(written, nullptr);
    EXPECT_EQ(written.GetInt(kKeepAliveKey, 0), 1);
    EXPECT_EQ(written.GetInt(kOnlineBookKey, 0), 1);
    EXPECT_EQ(written.FindEntry(kBookStatisticsKey), nullptr) << "never read: the pane's default";

    settings.SetInt(kBookStatisticsKey, 0);
    kept.Load(settings);
    const bool local = false;
    // With a pointer, the pane's answer wins: the loaded 1 becomes 0.
    kept.Store(written, &local);
    // The fallback 1 differs from the expected 0, so a missing key fails too.
    EXPECT_EQ(written.GetInt(kOnlineBookKey, 1), 0);
    EXPECT_EQ(written.GetInt(kBookStatisticsKey, 1), 0);
}

} // namespace
