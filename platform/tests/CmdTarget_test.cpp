/*
 * Exercises command routing between targets, edits of a font record, and device names read from a
 * registry. The routing tests join a view, a frame and in one case an application, register
 * handlers on them, and send command and update messages through the frame's one route; a probe
 * object collects what the update handlers set. The font and registry tests each change a local
 * object and read the result back.
 */
#include "platform/CmdTarget.h"
#include "platform/DeviceInfo.h"
#include "platform/FontRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvorn;

namespace {

// A frame-like target: its view first, then itself, then the application.
class RoutingTarget : public CCmdTarget {
public:
    // Not owned, and either pointer may stay null: one test leaves m_app unset and still routes
    // past it, so RouteCmdMsg has to pass over null entries.
    CCmdTarget* m_view = nullptr;
    CCmdTarget* m_app = nullptr;
    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe) override
    {
        // Short-circuiting sets the order: the first part to return true ends the route, so the
        // application is reached only when the view and the frame's own handlers both decline.
        return RouteCmdMsg({m_view}, id, code, ui, probe) || HandleOwn(id, code, ui, probe) ||
            RouteCmdMsg({m_app}, id, code, ui, probe);
    }
};

TEST(CmdTarget, RoutesInOrderAndDisablesWhatNobodyHandles)
{
    std::vector<std::string> ran;
    CCmdTarget view, app;
    RoutingTarget frame;
    frame.m_view = &view;
    frame.m_app = &app;
    view.OnCommand(10, [&](unsigned) { ran.push_back("view"); });
    // The range includes 10, which the view also binds, so running 10 shows which target wins; 12
    // falls to the frame alone.
    frame.OnCommandRange(10, 20, [&](unsigned id) { ran.push_back("frame" + std::to_string(id)); });
    app.OnCommand(30, [&](unsigned) { ran.push_back("app"); });
    frame.OnUpdate(15, [](CCmdUI& ui) {
        ui.Enable(false);
        ui.SetCheck(1);
    });

    EXPECT_TRUE(frame.ExecuteCommand(10));
    EXPECT_TRUE(frame.ExecuteCommand(12));
    EXPECT_TRUE(frame.ExecuteCommand(30));
    EXPECT_FALSE(frame.ExecuteCommand(40));
    EXPECT_EQ(ran, (std::vector<std::string>{"view", "frame12", "app"}));

    ran.clear();
    // 30 is bound in the application alone, so the probe has to travel the whole route to find it.
    EXPECT_TRUE(frame.HasCommandHandler(30));
    EXPECT_TRUE(ran.empty()); // probing runs nothing

    EXPECT_TRUE(IsCommandEnabled(frame, 12));  // a command handler, no update handler
    EXPECT_FALSE(IsCommandEnabled(frame, 15)); // the update handler disables
    EXPECT_FALSE(IsCommandEnabled(frame, 40)); // nobody handles it
    CCmdUIProbe probe(15);
    EXPECT_TRUE(probe.DoUpdate(frame, true));
    EXPECT_EQ(probe.m_check, 1);
    // With false passed to DoUpdate, an item nobody handles stays enabled, though IsCommandEnabled
    // calls the same 40 disabled.
    CCmdUIProbe untouched(40);
    EXPECT_FALSE(untouched.DoUpdate(frame, false));
    EXPECT_TRUE(untouched.m_enabled);
}

TEST(CmdTarget, AnUpdateThatContinuesRoutingLetsTheNextTargetDecide)
{
    // The view enables 50 only for others to decide; 51 it decides alone.
    CCmdTarget view;
    RoutingTarget frame;
    frame.m_view = &view;
    bool viewAllows = true;
    for (unsigned id : {50u, 51u})
        view.OnUpdate(id, [&](CCmdUI& ui) {
            ui.Enable(viewAllows);
            // The handler outlives the loop, so it asks ui.m_nID; a captured reference to the
            // loop's id would dangle. viewAllows is captured by reference too, so clearing it
            // later changes handlers already registered.
            if (viewAllows && ui.m_nID == 50) ui.m_bContinueRouting = true;
        });
    frame.OnUpdateRange(50, 51, [](CCmdUI& ui) { ui.SetCheck(1); });

    CCmdUIProbe continued(50);
    EXPECT_TRUE(continued.DoUpdate(frame, true));
    EXPECT_TRUE(continued.m_enabled);
    EXPECT_EQ(continued.m_check, 1) << "the frame had its say";
    EXPECT_FALSE(continued.m_bContinueRouting);
    CCmdUIProbe alone(51);
    EXPECT_TRUE(alone.DoUpdate(frame, true));
    EXPECT_EQ(alone.m_check, 0);

    // Without a later handler the item keeps what the view set.
    RoutingTarget bare;
    bare.m_view = &view;
    CCmdUIProbe kept(50);
    // False although the view's handler ran: a handler that asks to continue does not count as the
    // one that handled the item.
    EXPECT_FALSE(kept.DoUpdate(bare, true));
    EXPECT_TRUE(kept.m_enabled);
    viewAllows = false;
    CCmdUIProbe disabled(50);
    EXPECT_TRUE(disabled.DoUpdate(frame, true));
    EXPECT_FALSE(disabled.m_enabled);
    EXPECT_EQ(disabled.m_check, 0) << "a disabled item stays the view's";
}

TEST(FontRecord, ModifiersChangeOneField)
{
    struct Case {
        int height, dpi, larger, smaller;
    };
    // The step grows with the dpi, 1 at 96 and 2 at 192, and changes the magnitude while the sign
    // stays: -11 at 192 becomes -13 or -9.
    for (const Case c : {Case{-11, 96, -12, -10}, {11, 96, 12, 10}, {-11, 192, -13, -9}, {11, 192, 13, 9}}) {
        CFontRecord font;
        font.m_height = c.height;
        FontMakeLarger(font, c.dpi);
        EXPECT_EQ(font.m_height, c.larger) << c.height << "@" << c.dpi;
        font.m_height = c.height;
        FontMakeSmaller(font, c.dpi);
        EXPECT_EQ(font.m_height, c.smaller) << c.height << "@" << c.dpi;
    }
    CFontRecord font;
    FontMakeBold(font, 96);
    FontMakeUnderline(font, 96);
    FontMakeStrikeOut(font, 96);
    EXPECT_EQ(font.m_weight, FW_BOLD);
    EXPECT_TRUE(font.m_underline && font.m_strikeOut);
}

TEST(DeviceInfo, NamesComeFromTheRegistryElseTheSystem)
{
    CRegistry registry;
    EXPECT_EQ(GetBacklightDeviceName(registry), L"BKL1:");
    const std::wstring backlight = L"HKEY_LOCAL_MACHINE\\Drivers\\BuiltIn\\Backlight";
    registry.SetString(backlight, L"Prefix", L"BKL");
    registry.SetDword(backlight, L"Index", 2);
    EXPECT_EQ(GetBacklightDeviceName(registry), L"BKL2:");
    // Index now holds text instead of a number. It is not converted to 2, and the name falls back
    // to the default.
    registry.SetString(backlight, L"Index", L"2");
    EXPECT_EQ(GetBacklightDeviceName(registry), L"BKL1:");

    EXPECT_FALSE(GetDeviceName(registry).empty()); // the host name
    registry.SetString(L"HKEY_LOCAL_MACHINE\\Ident", L"Name", L"Pocket");
    EXPECT_EQ(GetDeviceName(registry), L"Pocket");
    // An owner name is cut to 128 characters, so 200 stored give 128 back.
    registry.SetString(L"HKEY_CURRENT_USER\\ControlPanel\\Owner", L"Name", std::wstring(200, L'x'));
    EXPECT_EQ(GetDeviceOwnerName(registry), std::wstring(128, L'x'));
}

} // namespace
