// The overflow menu of a toolbar too narrow for its buttons: each entry
// carries its tool's name, a tool whose command update checks it is a check
// item showing that state and any other a plain item, a greyed tool's entry
// is greyed, and choosing an entry sends the tool's command.
#include "widgets/ui/ImageToolBar.h"

#include "platform/ui/testing/GuiTest.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <vector>

using namespace talvorn;

namespace {

TEST(ToolBarOverflowTest, EntriesCarryTheToolsNamesAndStatesAndSendTheirCommands)
{
    TALVORN_REQUIRE_GUI();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "overflow");
    frame->SetClientSize(300, 200);
    // On a panel: a frame's only child fills the frame.
    auto* bar = new CImageToolBar(new wxPanel(frame), wxID_ANY);
    struct Tool {
        int id;
        const char* name;
        bool enabled;
        int checked; // -1: the update sets no check
    };
    const std::vector<Tool> tools{{301, "Home", true, -1},
                                  {302, "Flip Board", true, 1},
                                  {303, "Sound", true, 0},
                                  {304, "Print", false, -1}};
    for (const Tool& tool : tools)
        bar->AddTool(tool.id, wxString(), wxBitmap(24, 24), tool.name, wxITEM_CHECK);
    bar->Realize();
    std::vector<int> sent;
    frame->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& event) {
        for (const Tool& tool : tools)
            if (tool.id == event.GetId()) {
                event.Enable(tool.enabled);
                if (tool.checked >= 0) event.Check(tool.checked == 1);
            }
    });
    frame->Bind(wxEVT_TOOL, [&](wxCommandEvent& event) { sent.push_back(event.GetId()); });
    bar->SetSize(0, 0, 40, 40);
    frame->Show();
    bar->UpdateWindowUI();
    talvorn::testing::PumpPending();

    GtkToolbar* toolbar = bar->GTKGetToolbar();
    ASSERT_EQ(gtk_toolbar_get_n_items(toolbar), static_cast<int>(tools.size()));
    GtkWidget* lastItem = GTK_WIDGET(gtk_toolbar_get_nth_item(toolbar, 3));
    EXPECT_TRUE(talvorn::testing::PumpUntil([&] { return !gtk_widget_get_child_visible(lastItem); }))
        << "the bar has no room for its last tool";
    for (size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(tools[i].name);
        GtkToolItem* item = gtk_toolbar_get_nth_item(toolbar, static_cast<int>(i));
        GtkWidget* entry = gtk_tool_item_retrieve_proxy_menu_item(item);
        ASSERT_TRUE(GTK_IS_MENU_ITEM(entry));
        EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(entry)), tools[i].name);
        EXPECT_EQ(GTK_IS_CHECK_MENU_ITEM(entry) != FALSE, tools[i].checked >= 0);
        if (GTK_IS_CHECK_MENU_ITEM(entry)) {
            EXPECT_EQ(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(entry)) != FALSE, tools[i].checked == 1);
        }
        EXPECT_EQ(gtk_widget_get_sensitive(entry) != FALSE, tools[i].enabled);
        sent.clear();
        gtk_menu_item_activate(GTK_MENU_ITEM(entry));
        talvorn::testing::PumpPending();
        EXPECT_EQ(sent, tools[i].enabled ? std::vector<int>{tools[i].id} : std::vector<int>{});
    }
    frame->Destroy();
    talvorn::testing::PumpPending();
}

} // namespace
