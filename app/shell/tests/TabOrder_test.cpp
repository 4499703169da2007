// Tab through every dialog and property page of the program on the screen
// TALVORN_SCREEN pins (CTest runs this suite on a virtual display of the
// handheld's upright screen, a display of its own, so the real keys it
// presses reach nobody else): from where the focus rests, Tab is pressed on
// the display's keyboard (XTest) until the focus comes back. Every control
// the toolkit would give the focus (shown, enabled and taking the focus; of
// a radio group one member) is reached, and each control Tab reaches is in
// view, a scrolled page scrolled to it.
#include "app/shell/tests/DialogWalk.h"
#include "app/shell/tests/HandledKeys.h"
#include "app/shell/tests/MenuDialogs.h"

#include <wx/bookctrl.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

using namespace talvorn;
using talvorn::testing::Describe;
using talvorn::testing::PumpUntil;

namespace {
// Its own names: the suites of this folder are compiled as one.
namespace taborder {

using namespace std::chrono_literals;

// Faults still open, named by the dialog or control they are in and what is
// wrong: reported, not failed, until they are mended (each one a line of its
// own to delete). A fault is open when it names both texts of an entry.
struct COpenFault {
    const char* m_where;
    const char* m_what;
};
const std::vector<COpenFault> kOpenFaults = {};

bool IsOpenFault(const std::string& fault)
{
    for (const COpenFault& open : kOpenFaults)
        if (fault.find(open.m_where) != std::string::npos && fault.find(open.m_what) != std::string::npos) return true;
    return false;
}

// A control named by its own class (the program's controls share wx's
// class names) and as a failure describes it.
std::string Name(const wxWindow& window)
{
    int status = 0;
    char* own = abi::__cxa_demangle(typeid(window).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && own != nullptr ? own : typeid(window).name();
    std::free(own);
    const size_t scope = name.rfind("::");
    if (scope != std::string::npos) name.erase(0, scope + 2);
    return name + " " + Describe(window);
}

// The toolkit's widgets of a dialog, each with the innermost wx window it
// belongs to (a combo's entry and button belong to the combo).
class CWidgetOwners {
public:
    explicit CWidgetOwners(wxWindow& top) { Add(top); }

    wxWindow* Owner(GtkWidget* widget) const
    {
        for (; widget != nullptr; widget = gtk_widget_get_parent(widget))
            if (const auto found = m_owners.find(widget); found != m_owners.end()) return found->second;
        return nullptr;
    }
    const std::vector<wxWindow*>& Windows() const { return m_windows; }

    // Whether the toolkit would give the window the focus: one of its own
    // widgets (not those of a wx window inside it) takes the focus, is shown
    // on the screen and is sensitive.
    bool TakesFocus(wxWindow& window) const { return TakesFocus(window, window.m_widget); }

private:
    void Add(wxWindow& window)
    {
        m_windows.push_back(&window);
        for (GtkWidget* widget : {window.m_widget, window.m_wxwindow})
            if (widget != nullptr) m_owners.emplace(widget, &window);
        for (wxWindow* child : window.GetChildren())
            if (!child->IsTopLevel()) Add(*child);
    }
    bool TakesFocus(wxWindow& window, GtkWidget* widget) const
    {
        if (widget == nullptr) return false;
        if (const auto found = m_owners.find(widget); found != m_owners.end() && found->second != &window) return false;
        if (gtk_widget_get_can_focus(widget) && gtk_widget_is_drawable(widget) && gtk_widget_is_sensitive(widget))
            return true;
        if (!GTK_IS_CONTAINER(widget)) return false;
        struct CSearch {
            const CWidgetOwners* m_owners;
            wxWindow* m_window;
            bool m_found;
        } search{this, &window, false};
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                auto& search = *static_cast<CSearch*>(data);
                search.m_found = search.m_found || search.m_owners->TakesFocus(*search.m_window, child);
            },
            &search);
        return search.m_found;
    }

    std::map<GtkWidget*, wxWindow*> m_owners;
    std::vector<wxWindow*> m_windows;
};

// The radio buttons of the window's group (none for another control): Tab
// enters a group at its chosen button only.
std::vector<GtkWidget*> RadioGroup(const wxWindow& window)
{
    std::vector<GtkWidget*> group;
    if (window.m_widget != nullptr && GTK_IS_RADIO_BUTTON(window.m_widget))
        for (GSList* member = gtk_radio_button_get_group(GTK_RADIO_BUTTON(window.m_widget)); member != nullptr;
             member = member->next)
            group.push_back(GTK_WIDGET(member->data));
    return group;
}

// How much of the window a person sees (inside every window around it, a
// book's page inside the book, and on the screen) and how much of it could
// be seen at most (the room those leave), in screen coordinates.
struct CInView {
    wxRect m_seen;
    wxSize m_room;
};

CInView InView(const wxWindow& window)
{
    const CRect area = GetScreenInfo().m_workArea;
    wxRect room(area.left, area.top, area.Width(), area.Height());
    for (const wxWindow* around = window.GetParent(); around != nullptr; around = around->GetParent()) {
        if (dynamic_cast<const wxBookCtrlBase*>(around) != nullptr)
            room.Intersect(around->GetScreenRect());
        else
            room.Intersect(wxRect(around->ClientToScreen(wxPoint(0, 0)), around->GetClientSize()));
        if (around->IsTopLevel()) break;
    }
    return {window.GetScreenRect().Intersect(room), room.GetSize()};
}

bool IsInView(const wxWindow& window)
{
    constexpr int kSlack = 2;
    const CInView view = InView(window);
    const wxSize size = window.GetSize();
    return view.m_seen.width >= std::min(size.x, view.m_room.x) - kSlack &&
        view.m_seen.height >= std::min(size.y, view.m_room.y) - kSlack;
}

// Presses Tab in each dialog the program shows (a toolkit's own one only
// answered), on each page of a sheet, and cancels it.
class CTabWalkHook : public wxModalDialogHook {
public:
    CTabWalkHook() { Register(); }
    ~CTabWalkHook() override { Unregister(); }

    std::vector<std::string> m_faults;
    std::vector<std::string> m_walked;
    int m_presses = 0;

    void Walk(wxDialog& dialog)
    {
        const std::string name = dialog.GetTitle().ToStdString();
        m_walked.push_back(name);
        if (!TakeKeyboard(dialog)) {
            // (A dialog that ended by itself, as a hint's wait does without
            // an engine, is not there for the keys.)
            if (IsUp(dialog)) m_faults.push_back(name + ": the dialog never has the keyboard");
            return;
        }
        talvorn::testing::CheckEachPage(
            dialog, [&](const std::string& page) { WalkPage(dialog, page.empty() ? name : name + " " + page); });
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (talvorn::testing::IsToolkitDialog(*dialog)) return wxID_CANCEL;
        Walk(*dialog);
        dialog->Hide();
        talvorn::testing::PumpPending();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }

private:
    static bool Until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
    {
        return talvorn::testing::UntilToolkitHas(condition, timeout);
    }

    // Shown by wx and the toolkit alike: a dialog that ends by itself (a
    // hint's wait without an engine) is hidden.
    static bool IsUp(wxDialog& dialog) { return dialog.IsShown() && gtk_widget_get_visible(dialog.m_widget); }

    // Without a window manager the display gives the keyboard to the window
    // the program raises once it is on the screen.
    bool TakeKeyboard(wxDialog& dialog)
    {
        dialog.Show();
        GtkWidget* widget = dialog.m_widget;
        const auto mapped = [&] {
            GdkWindow* window = gtk_widget_get_window(widget);
            return window != nullptr && gtk_widget_get_mapped(widget) &&
                (gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN) == 0;
        };
        if (!Until([&] { return mapped() || !IsUp(dialog); }) || !mapped()) return false;
        dialog.Raise();
        return Until([&] { return gtk_window_is_active(GTK_WINDOW(widget)); });
    }

    void Press(int key)
    {
        const int released = m_handled.Released();
        m_keys.Char(key);
        ++m_presses;
        Until([&] { return m_handled.Released() > released; });
    }

    void WalkPage(wxDialog& dialog, const std::string& where)
    {
        const CWidgetOwners owners(dialog);
        std::set<wxWindow*> focusable;
        for (wxWindow* window : owners.Windows())
            if (window->IsShownOnScreen() && window->IsEnabled() && owners.TakesFocus(*window))
                focusable.insert(window);
        std::set<const wxWindow*> reached;
        std::set<GtkWidget*> reachedWidgets;
        const auto reach = [&](GtkWidget* widget) {
            wxWindow* window = widget != nullptr ? owners.Owner(widget) : nullptr;
            if (window == nullptr) return;
            reached.insert(window);
            reachedWidgets.insert(window->m_widget);
            if (Until([&] { return IsInView(*window); }, 2s)) return;
            const CInView view = InView(*window);
            m_faults.push_back(where + ": " + Name(*window) + " has the focus out of view (" +
                               std::to_string(view.m_seen.width) + "x" + std::to_string(view.m_seen.height) +
                               " of it seen in " + std::to_string(view.m_room.x) + "x" + std::to_string(view.m_room.y) +
                               ")");
        };
        // The focus is followed widget by widget (a combo's entry, then its
        // button): Tab moves it from one to the next the same way each time,
        // so the walk has gone round when a widget comes again. A control
        // that walks its own items with Tab (a document's links) keeps it
        // for a few presses.
        GtkWindow* toplevel = GTK_WINDOW(dialog.m_widget);
        GtkWidget* previous = gtk_window_get_focus(toplevel);
        reach(previous);
        std::set<GtkWidget*> seen{previous};
        constexpr int kItemsOfAControl = 16;
        int kept = 0;
        bool round = false;
        std::string stuck;
        for (size_t moves = 0; moves < 2 * focusable.size() + 2 && !round;) {
            Press(WXK_TAB);
            GtkWidget* now = gtk_window_get_focus(toplevel);
            if (now != nullptr && now == previous) {
                if (++kept < kItemsOfAControl) continue;
                stuck = " (Tab leaves the focus on " + Name(*owners.Owner(now)) + ")";
                round = true;
                break;
            }
            kept = 0;
            ++moves;
            reach(now);
            round = !seen.insert(now).second;
            previous = now;
        }
        if (!round)
            m_faults.push_back(where + ": Tab goes on without coming round after " +
                               std::to_string(2 * focusable.size() + 2) + " controls");
        for (wxWindow* window : focusable) {
            if (reached.count(window) != 0) continue;
            const std::vector<GtkWidget*> group = RadioGroup(*window);
            if (std::any_of(group.begin(), group.end(),
                            [&](GtkWidget* member) { return reachedWidgets.count(member) != 0; }))
                continue;
            m_faults.push_back(where + ": " + Name(*window) + " is never reached by Tab" + stuck);
        }
    }

    wxUIActionSimulator m_keys;
    talvorn::testing::CHandledKeys m_handled;
};

class TabOrderTest : public talvorn::testing::ProgramFrameTest {
protected:
    void Report(const CTabWalkHook& hook)
    {
        for (const std::string& fault : hook.m_faults) {
            if (IsOpenFault(fault))
                std::printf("open fault: %s\n", fault.c_str());
            else
                ADD_FAILURE() << fault;
        }
        std::printf("%zu dialogs walked with %d presses of Tab\n", hook.m_walked.size(), hook.m_presses);
    }
};

TEST_F(TabOrderTest, TabReachesEveryControlOfTheMenusDialogsAndShowsIt)
{
    m_frame->SetLayout(6);
    ASSERT_NE(m_frame->GetMenuBar(), nullptr);
    CTabWalkHook hook;
    talvorn::testing::RunMenuDialogs(*m_frame, [&hook](wxDialog& dialog) { hook.Walk(dialog); });
    EXPECT_GE(hook.m_walked.size(), 8u);
    Report(hook);
}

TEST_F(TabOrderTest, TabReachesEveryControlOfTheDialogsOfDialogsAndShowsIt)
{
    CTabWalkHook hook;
    talvorn::testing::RunDialogsOpenedFromDialogs(m_frame, m_settings, m_chain,
                                                  [](wxDialog& dialog) { dialog.ShowModal(); });
    EXPECT_EQ(hook.m_walked.size(), 14u);
    Report(hook);
}

} // namespace taborder
} // namespace
