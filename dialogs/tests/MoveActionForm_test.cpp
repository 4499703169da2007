// The "New Move" question's buttons and its first focus.
#include "dialogs/MoveActionForm.h"

#include <gtest/gtest.h>

using namespace talvorn;

TEST(MoveActionForm, EachButtonGivesItsActionForTheSelectedRow)
{
    // For both Overwrite and Insert the row decides the action: row 0 gives 128 or 1024, a later
    // row gives 256 or 4096 together with the variation, which is the row less one, so Insert on
    // row 3 gives variation 2. New Line gives 512 on row 0 and on row 2 alike.
    const struct {
        int button;
        int row;
        int action;
        int variation;
    } cases[] = {
        {kOverwriteButton, 0, 128, 0}, {kOverwriteButton, 2, 256, 1},    {kInsertButton, 0, 1024, 0},
        {kInsertButton, 1, 4096, 0},   {kInsertButton, 3, 4096, 2},      {kNewLineButton, 0, 512, 7},
        {kNewLineButton, 2, 512, 7},   {kNewMainLineButton, 1, 2048, 7},
    };
    for (const auto& c : cases) {
        int action = -1;
        int variation = 7; // left as it was by New Line and New Main Line
        EXPECT_TRUE(ApplyMoveActionButton(c.button, c.row, action, variation)) << c.button;
        EXPECT_EQ(action, c.action) << c.button << " row " << c.row;
        EXPECT_EQ(variation, c.variation) << c.button << " row " << c.row;
    }
    int action = -1;
    int variation = 0;
    // The list's own id is no button: the call returns false and must leave the action at -1.
    EXPECT_FALSE(ApplyMoveActionButton(kMoveActionList, 0, action, variation));
    EXPECT_EQ(action, -1);
}

TEST(MoveActionForm, TheFocusStartsOnTheButtonOfTheLastAction)
{
    // Each pair of actions that shares a button leads back to it, 1024 and 4096 to Insert. A
    // number no button gives, such as 64, leaves the focus on the list.
    const struct {
        int last;
        int control;
    } cases[] = {{4096, kInsertButton},   {1024, kInsertButton},      {128, kOverwriteButton},
                 {256, kOverwriteButton}, {2048, kNewMainLineButton}, {512, kNewLineButton},
                 {-1, kMoveActionList},   {64, kMoveActionList},      {12345, kMoveActionList}};
    for (const auto& c : cases)
        EXPECT_EQ(FocusForLastMoveAction(c.last), c.control) << c.last;
}
