#include "platform/ui/WxPlatform.h"

#include "platform/ScreenMetrics.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <cstdlib>
#include <string>

#include <dlfcn.h>

namespace talvorn {

namespace {

CScreenInfo QueryWxScreen()
{
    CScreenInfo info;
    if (wxDisplay::GetCount() == 0) return info;
    const wxDisplay display(0u);
    const wxRect geometry = display.GetGeometry();
    const wxRect client = display.GetClientArea();
    const wxSize ppi = display.GetPPI();
    info.m_width = geometry.width;
    info.m_height = geometry.height;
    info.m_workArea = CRect::FromSize(client.x, client.y, client.width, client.height);
    // The program draws in the toolkit's logical pixels, which a scaled
    // desktop (GDK_SCALE=2) already enlarges: designed sizes are scaled by the
    // resolution of those pixels, not by the screen's own.
    const double scale = display.GetScaleFactor() > 0 ? display.GetScaleFactor() : 1.0;
    info.m_dpiX = ppi.x > 0 ? static_cast<int>(ppi.x / scale + 0.5) : -1;
    info.m_dpiY = ppi.y > 0 ? static_cast<int>(ppi.y / scale + 0.5) : -1;
    const int iconX = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X);
    const int iconY = wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y);
    info.m_smallIcon = {iconX > 0 ? iconX : 16, iconY > 0 ? iconY : 16};
    const int border = wxSystemSettings::GetMetric(wxSYS_BORDER_X);
    info.m_borderWidth = border > 0 ? border : 1;
    return info;
}

} // namespace

void InstallWxScreenQuery() { SetScreenQuery(QueryWxScreen); }

namespace {

struct ScreenWatch {
    std::function<void()> changed;
    bool connected = false;
    bool pending = false;
};

ScreenWatch& TheScreenWatch()
{
    static ScreenWatch watch;
    return watch;
}

// The toolkit's signal handler: the screen and its monitors report one
// change each; the windows are fitted once, after both.
void OnScreenSignal(void*, void*)
{
    ScreenWatch& watch = TheScreenWatch();
    wxDisplay::InvalidateCache();
    if (watch.pending || wxTheApp == nullptr) return;
    watch.pending = true;
    wxTheApp->CallAfter([] {
        ScreenWatch& again = TheScreenWatch();
        again.pending = false;
        wxDisplay::InvalidateCache();
        if (again.changed) again.changed();
    });
}

} // namespace

void WatchScreenChanges(std::function<void()> changed)
{
    ScreenWatch& watch = TheScreenWatch();
    watch.changed = std::move(changed);
    if (watch.connected) return;
    // The default screen's signals, reached through the toolkit's C
    // interface as loaded by wx (as the style sheet below).
    using DefaultScreen = void* (*)();
    using Callback = void (*)(void*, void*);
    using Connect = unsigned long (*)(void*, const char*, Callback, void*, void*, int);
    const auto defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    const auto connect = reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    void* screen = defaultScreen != nullptr ? defaultScreen() : nullptr;
    if (screen == nullptr || connect == nullptr) return;
    connect(screen, "size-changed", OnScreenSignal, nullptr, nullptr, 0);
    connect(screen, "monitors-changed", OnScreenSignal, nullptr, nullptr, 0);
    watch.connected = true;
}

void ScaleToolkitFontsToPinnedScreen()
{
    const char* value = std::getenv("TALVORN_SCREEN");
    if (value == nullptr) return;
    const std::string narrow(value);
    const std::optional<CScreenInfo> pinned = ParseScreenSetting(std::wstring(narrow.begin(), narrow.end()));
    if (!pinned || pinned->m_dpiY == kDesignDpi) return;
    // The toolkit multiplies its font resolution by this factor.
    const std::string factor = std::to_string(static_cast<double>(pinned->m_dpiY) / kDesignDpi);
    setenv("GDK_DPI_SCALE", factor.c_str(), 0);
}

void CompactToolkitWidgets()
{
    // The toolkit's style sheet, reached through its C interface as loaded by
    // wx (the program has no headers of its own for it).
    static const char kCss[] =
        "entry, spinbutton { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
        "button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
        // A combo box's text alone already fills a template row. Its top and
        // bottom edges are drawn inside the box rather than taking rows of
        // their own; square corners, as rounded ones without those edges
        // looked like a parenthesis before the text.
        "combobox button, combobox entry { min-height: 0; padding-top: 0; padding-bottom: 0;"
        " border-top-width: 0; border-bottom-width: 0; border-radius: 0;"
        " box-shadow: inset 0 1px alpha(currentColor, 0.25), inset 0 -1px alpha(currentColor, 0.25); }\n"
        "notebook > header tab { min-height: 0; padding: 1px 6px; }\n"
        "scale { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
        // The theme draws ticked checks and radios from SVG pictures first, which
        // loads the SVG renderer and its libraries (about 8 MB) for one tick; its
        // own PNG copies of the same pictures look the same.
        "check:checked { -gtk-icon-source: -gtk-recolor(url(\"resource:///org/gtk/libgtk/theme/Adwaita/assets/"
        "check-symbolic.symbolic.png\")); }\n"
        "check:indeterminate, radio:indeterminate { -gtk-icon-source: "
        "-gtk-recolor(url(\"resource:///org/gtk/libgtk/theme/Adwaita/assets/"
        "dash-symbolic.symbolic.png\")); }\n"
        "radio:checked { -gtk-icon-source: -gtk-recolor(url(\"resource:///org/gtk/libgtk/theme/Adwaita/assets/"
        "bullet-symbolic.symbolic.png\")); }\n";
    using NewProvider = void* (*)();
    using LoadData = int (*)(void*, const char*, long, void**);
    using DefaultScreen = void* (*)();
    using AddProvider = void (*)(void*, void*, unsigned);
    const auto newProvider = reinterpret_cast<NewProvider>(dlsym(RTLD_DEFAULT, "gtk_css_provider_new"));
    const auto loadData = reinterpret_cast<LoadData>(dlsym(RTLD_DEFAULT, "gtk_css_provider_load_from_data"));
    const auto defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    const auto addProvider =
        reinterpret_cast<AddProvider>(dlsym(RTLD_DEFAULT, "gtk_style_context_add_provider_for_screen"));
    if (newProvider == nullptr || loadData == nullptr || defaultScreen == nullptr || addProvider == nullptr) return;
    void* screen = defaultScreen();
    if (screen == nullptr) return;
    void* provider = newProvider();
    constexpr unsigned kApplicationPriority = 600;
    if (provider != nullptr && loadData(provider, kCss, -1, nullptr) != 0)
        addProvider(screen, provider, kApplicationPriority);
    // On a pinned handheld screen the menus take the dialogs' 8-point font
    // (the theme's is larger and its menus run past the screen's edge).
    static const char kPinnedMenuCss[] = "menubar, menu, menuitem, menuitem label { font-size: 8pt; }\n";
    if (std::getenv("TALVORN_SCREEN") == nullptr) return;
    void* menus = newProvider();
    if (menus != nullptr && loadData(menus, kPinnedMenuCss, -1, nullptr) != 0)
        addProvider(screen, menus, kApplicationPriority);
}

void SetMultiLineTextMargins(wxTextCtrl& text, int pixels)
{
    if (!text.IsMultiLine()) return;
    // The control's text view, through the toolkit's C interface as above.
    using SetMargin = void (*)(void*, int);
    const auto setLeft = reinterpret_cast<SetMargin>(dlsym(RTLD_DEFAULT, "gtk_text_view_set_left_margin"));
    const auto setRight = reinterpret_cast<SetMargin>(dlsym(RTLD_DEFAULT, "gtk_text_view_set_right_margin"));
    void* view = text.GetConnectWidget();
    if (setLeft == nullptr || setRight == nullptr || view == nullptr) return;
    setLeft(view, pixels);
    setRight(view, pixels);
}

namespace {

void SetOverlayScrolling(wxWindow& window, bool overlay)
{
    // Reached through the toolkit's C interface as loaded by wx, as above.
    using GetType = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using SetOverlay = void (*)(void*, int);
    const auto scrolledType = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    const auto setOverlay =
        reinterpret_cast<SetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    void* widget = window.GetHandle();
    if (scrolledType == nullptr || isA == nullptr || setOverlay == nullptr || widget == nullptr) return;
    // wx wraps a window in a scrolled window only when it has scroll bars.
    if (isA(widget, scrolledType()) != 0) setOverlay(widget, overlay ? 1 : 0);
}

} // namespace

void KeepScrollBarsStill(wxWindow& window) { SetOverlayScrolling(window, false); }

void LetScrollBarsFade(wxWindow& window) { SetOverlayScrolling(window, true); }

void PlaceShownChildrenNow(wxWindow& parent)
{
#ifdef __WXGTK__
    // The toolkit's rectangle type and calls, as loaded by wx.
    struct Allocation {
        int x, y, width, height;
    };
    using GetAllocation = void (*)(void*, Allocation*);
    using Allocate = void (*)(void*, Allocation*);
    using PreferredSize = void (*)(void*, void*, void*);
    const auto getAllocation = reinterpret_cast<GetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    const auto allocate = reinterpret_cast<Allocate>(dlsym(RTLD_DEFAULT, "gtk_widget_size_allocate"));
    const auto preferred = reinterpret_cast<PreferredSize>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_size"));
    if (getAllocation == nullptr || allocate == nullptr || preferred == nullptr) return;
    for (wxWindow* child : parent.GetChildren()) {
        void* widget = child->GetHandle();
        if (widget == nullptr || !child->IsShown() || child->IsTopLevel()) continue;
        Allocation now{};
        getAllocation(widget, &now);
        // The toolkit's mark of a widget never placed.
        if (now.x != -1 || now.y != -1) continue;
        const wxRect rect = child->GetRect();
        if (rect.width <= 0 || rect.height <= 0) continue;
        // The toolkit asks for a widget's measure before it is placed.
        preferred(widget, nullptr, nullptr);
        Allocation place{rect.x, rect.y, rect.width, rect.height};
        allocate(widget, &place);
    }
#else
    (void)parent;
#endif
}

bool OpenMenuBarMenu(wxMenuBar& bar, size_t index)
{
    if (index >= bar.GetMenuCount()) return false;
#ifdef __WXGTK__
    // The menu's item in the bar, activated through the toolkit's C
    // interface as above.
    using MnemonicActivate = int (*)(void*, int);
    const auto activate = reinterpret_cast<MnemonicActivate>(dlsym(RTLD_DEFAULT, "gtk_widget_mnemonic_activate"));
    void* item = bar.GetMenu(index)->m_owner;
    return activate != nullptr && item != nullptr && activate(item, 0) != 0;
#else
    return false;
#endif
}

bool IsMenuBarMenuOpen(const wxMenuBar& bar)
{
#ifdef __WXGTK__
    using IsMapped = int (*)(void*);
    const auto mapped = reinterpret_cast<IsMapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    if (mapped == nullptr) return false;
    for (size_t i = 0; i < bar.GetMenuCount(); ++i) {
        void* menu = bar.GetMenu(i)->m_menu;
        if (menu != nullptr && mapped(menu) != 0) return true;
    }
#else
    (void)bar;
#endif
    return false;
}

void AttachMessageQueueToEventLoop(CMessageQueue& queue)
{
    queue.SetWakeHook([&queue] {
        if (wxTheApp != nullptr) wxTheApp->CallAfter([&queue] { queue.PumpPending(); });
    });
}

void DetachMessageQueueFromEventLoop(CMessageQueue& queue) { queue.SetWakeHook({}); }

} // namespace talvorn
