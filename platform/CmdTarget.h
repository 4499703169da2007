#pragma once
// Command routing without a window system. A command target answers commands
// (menu items, tool buttons, accelerators) and their user-interface updates
// from handler tables keyed by command id or id range. A target that routes
// further (a frame to its active view, then itself, then the application)
// overrides OnCmdMsg and asks the others in its order.
//
// A CCmdUI stands for one item that shows a command's state (a menu item, a
// tool button or a probe that only records): DoUpdate asks the route for an
// update handler, and with disable-if-no-handler an item that no target
// handles is disabled.

#include <functional>
#include <string>
#include <vector>

namespace talvorn {

inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

class CCmdTarget;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    unsigned m_nID = 0;
    unsigned m_nIndex = 0;
    unsigned m_nIndexMax = 0;
    bool m_bEnableChanged = false;
    // Set by an update handler that has had its say but lets the next
    // target of the route decide too (a list that enables a command only
    // where its pane also allows it).
    bool m_bContinueRouting = false;

    virtual void Enable(bool on = true);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const std::wstring& text);

    // Runs the update through the target's routing; true when a handler ran.
    // Without a handler and with disableIfNoHandler, disables the item unless
    // a command handler exists.
    bool DoUpdate(CCmdTarget& target, bool disableIfNoHandler);
};

// Records what an update would do, for asking whether a command is possible.
class CCmdUIProbe : public CCmdUI {
public:
    explicit CCmdUIProbe(unsigned id) { m_nID = id; }

    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const std::wstring& text) override;

    bool m_enabled = true;
    int m_check = 0;
    std::wstring m_text;
    bool m_textSet = false;
};

class CCmdTarget {
public:
    using CommandHandler = std::function<void(unsigned id)>;
    using UpdateHandler = std::function<void(CCmdUI& ui)>;

    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // code CN_COMMAND: runs the command handler (ui null) or, with `probe`,
    // only answers whether one exists; CN_UPDATE_COMMAND_UI: runs the update
    // handler with ui. True when handled.
    virtual bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false);

    // Sends a command through the routing; true when a handler ran.
    bool ExecuteCommand(unsigned id) { return OnCmdMsg(id, CN_COMMAND, nullptr); }
    bool HasCommandHandler(unsigned id) { return OnCmdMsg(id, CN_COMMAND, nullptr, true); }

    void OnCommand(unsigned id, CommandHandler handler) { OnCommandRange(id, id, std::move(handler)); }
    void OnCommandRange(unsigned first, unsigned last, CommandHandler handler);
    void OnUpdate(unsigned id, UpdateHandler handler) { OnUpdateRange(id, id, std::move(handler)); }
    void OnUpdateRange(unsigned first, unsigned last, UpdateHandler handler);

protected:
    // This target's own tables only.
    bool HandleOwn(unsigned id, int code, CCmdUI* ui, bool probe);

private:
    struct CommandEntry {
        unsigned m_first;
        unsigned m_last;
        CommandHandler m_handler;
    };
    struct UpdateEntry {
        unsigned m_first;
        unsigned m_last;
        UpdateHandler m_handler;
    };
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

// Routes a command through targets in order; the first that handles it wins.
// An update handler that sets the item's continue-routing flag counts as not
// handled: the item goes on to the targets after it (and to whatever the
// caller asks when none of them handles it), keeping the state it was given.
bool RouteCmdMsg(std::initializer_list<CCmdTarget*> targets, unsigned id, int code, CCmdUI* ui, bool probe);

// Whether the routing enables the command (update handler, else a command
// handler decides, as the menus do with disable-if-no-handler).
bool IsCommandEnabled(CCmdTarget& target, unsigned id);

} // namespace talvorn
