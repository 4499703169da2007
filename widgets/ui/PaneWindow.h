#pragma once
// The base of the program's panes and of controls drawn like them. A pane
//  - holds the subscriptions it is given (listener and notifier
//    registrations) and ends them with the window;
//  - paints double-buffered through Render (its drawn-window base);
//  - loads and stores its settings when its owner does;
//  - may offer a command target, which the frame's command route asks while
//    the pane has the focus;
//  - follows the documents its owner hands it (the game and the engine,
//    through their notifiers), keeping what it subscribes for a document
//    among its held subscriptions until the next hand-over.
// It assumes nothing about its parent: a frame's pane and a control inside
// another window are built the same way.

#include "core/util/SettingsStore.h"
#include "platform/CmdTarget.h"
#include "platform/Subscription.h"

#include "widgets/ui/DrawnWindow.h"

#include <utility>
#include <vector>

namespace talvorn {

class CGameNotifier;
class CEngineNotifier;

// What follows the documents of a window's owner. The owner hands each
// follower the notifier of its game and of its engine in one fixed order, and
// null in the same order before the document goes; a follower ignores what
// it does not show. Panes follow through CPaneWindow; a control that is no
// pane (a status bar) implements this alone.
class IDocumentFollower {
public:
    virtual void FollowGame(CGameNotifier*) { }
    virtual void FollowEngine(CEngineNotifier*) { }

protected:
    ~IDocumentFollower() = default;
};

class CPaneWindow : public CDrawnWindow, public IDocumentFollower {
public:
    // `style` keeps each pane's own choices (wxFULL_REPAINT_ON_RESIZE,
    // wxWANTS_CHARS ...).
    CPaneWindow(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);
    ~CPaneWindow() override;

    // Keeps the subscription until the window is destroyed. Destroy() (how
    // wx destroys children and frames) ends them while the whole pane still
    // exists; a pane deleted directly ends them in this base's destructor,
    // after the derived parts are gone, so a derived pane whose subscriptions
    // reach its own members calls EndSubscriptions() in its destructor.
    // A subscription held for a document ends at the next FollowGame or
    // FollowEngine through EndSubscriptions(that document).
    enum class HeldFor { Window, Game, Engine };
    void Hold(CSubscription subscription, HeldFor document = HeldFor::Window);
    // Ends every held subscription, the latest first.
    void EndSubscriptions();
    // Ends the subscriptions held for one document, the latest first.
    void EndSubscriptions(HeldFor document);
    size_t HeldSubscriptions() const { return m_subscriptions.size(); }

    // The pane's settings; the owner calls these where it loads and stores its own.
    virtual void LoadSettings(const CSettingsStore&) { }
    virtual void SaveSettings(CSettingsStore&) const { }

    // What the command route asks while this pane has the focus; none by default.
    virtual CCmdTarget* CommandTarget() { return nullptr; }

private:
    void OnDestroyEvent(wxWindowDestroyEvent& event);

    std::vector<std::pair<HeldFor, CSubscription>> m_subscriptions;
};

} // namespace talvorn
