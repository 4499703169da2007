#pragma once
// The frame's engine pane (child 111): a one-line status strip (depth, the
// root move being searched, the expected reply) over the lines area, "+" and
// "-" buttons for the number of main lines at the right edge while the
// kernel analyses, and the engine context menu (menu 169 with the installed
// engines on top). The pane takes no focus itself: Tab walks the lines and
// the buttons (Space or Return presses one). Its logic is CEnginePane; it follows the kernel through
// the kernel's notifier and never registers with kernel or engine itself.

#include "views/EnginePane.h"
#include "views/ui/LinesWnd.h"
#include "widgets/ui/ImageButton.h"
#include "widgets/ui/PaneWindow.h"
#include "widgets/ui/StaticEx.h"

namespace talvorn {

class CRegistry;
class CSettingsStore;

inline constexpr int kEngineWndId = 111;
// The engine context menu.
inline constexpr uint32_t kEngineMenu = 169;

class CEngineWnd : public CPaneWindow {
public:
    CEngineWnd(wxWindow* parent, wxWindowID id, const CRegistry& registry, const CSettingsStore* settings,
               const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CEngineWnd() override;

    // Follows the notifier's kernel; null detaches.
    void FollowEngine(CEngineNotifier* notifier) override;
    CEnginePane& Pane() { return m_pane; }
    CCmdTarget* CommandTarget() override { return &m_pane; }
    // The focus goes to the first of its controls that takes it.
    void SetFocus() override;
    // Where the context menu's commands go after the pane's (the frame's route).
    void SetContextMenuTarget(CCmdTarget* target) { m_menuRoute.m_next = target; }

    // The context menu's items: menu 169 with the engines submenu on top.
    std::vector<CMenuItemData> ContextMenuItems(const CResourceChain& chain = CResourceChain::Program()) const;

    CStaticEx* GetStatusStrip() const { return m_status; }
    CLinesWnd* GetLinesWnd() const { return m_lines; }
    CResourceImageButton* GetMoreButton() const { return m_more; }
    CResourceImageButton* GetLessButton() const { return m_less; }

private:
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // The engine menu at a point of the screen.
    void ShowMenuAt(const wxPoint& at);
    void PlaceChildren();
    void ApplyWidth();
    void ShowStatus();
    void ShowLayout();

    class CMenuRoute : public CCmdTarget {
    public:
        bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override
        {
            return m_own->OnCmdMsg(id, code, ui, probe) || m_menu->OnCmdMsg(id, code, ui, probe) ||
                (m_next && m_next->OnCmdMsg(id, code, ui, probe));
        }
        CCmdTarget* m_own = nullptr;
        CCmdTarget* m_menu = nullptr;
        CCmdTarget* m_next = nullptr;
    };

    const CRegistry& m_registry;
    CEnginePane m_pane;
    CMenuRoute m_menuRoute;
    CStaticEx* m_status = nullptr;
    CLinesWnd* m_lines = nullptr;
    CResourceImageButton* m_more = nullptr;
    CResourceImageButton* m_less = nullptr;
};

} // namespace talvorn
