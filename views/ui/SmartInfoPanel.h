#pragma once
// The one-line information strip beside the clock: in game mode the last
// move (or, before the first move of a line, whose turn it is, the event,
// the time control or the engine's level), centred with figurines; in engine
// mode the engine's evaluation and main line, left-aligned. In automatic
// mode it follows the kernel's analysis. It hears of the game and the
// kernel through their notifiers.

#include "core/chess/GameListeners.h"
#include "platform/CmdTarget.h"
#include "platform/ResourceReaders.h"
#include "views/EngineNotifier.h"
#include "views/InfoPanelModel.h"
#include "widgets/ui/StaticEx.h"

#include <wx/font.h>

namespace talvorn {

class CGameNotifier;
class CRegistry;

// The notation's comment menu, shown in game mode.
inline constexpr uint32_t kMoveAnnotationMenu = 166;

class CSmartInfoPanel : public CStaticEx,
                        public CGamePositionListener,
                        public CGameHeaderListener,
                        public CGameAnnotationListener,
                        public IEngineOutputListener {
public:
    CSmartInfoPanel(wxWindow* parent, wxWindowID id, const CRegistry& registry,
                    const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CSmartInfoPanel() override;

    // Follows the game and the kernel (null: none); the registrations are
    // held until the next call or the window's end.
    void FollowGame(CGameNotifier* notifier) override;
    void FollowEngine(CEngineNotifier* notifier) override;
    // Where the context menus' commands go (the frame's route).
    void SetContextMenuTarget(CCmdTarget* target) { m_menuTarget = target; }
    void SetFigurineFont(const wxFont& font) { m_figurineFont = font; }

    int GetMode() const { return m_model.m_mode; }
    // Sets the mode with its alignment and refreshes when it changed.
    void SetMode(int mode);
    bool IsAutomatic() const { return m_model.m_automatic; }
    // Automatic mode on: the mode follows the kernel's analysis at once.
    void SetAutomatic(bool on);
    // The frame's layout: with notation and engine output not both shown,
    // the panel stands in for the one missing (neither: automatic mode).
    void FollowLayout(bool notationVisible, bool engineVisible);

    void UpdateText();
    void Draw(wxDC& dc, const wxSize& size) override;
    void DrawGameInfo(wxDC& dc, const wxSize& size);
    // The context menu's items for the mode (empty for other modes).
    std::vector<CMenuItemData> ContextMenuItems(const CResourceChain& chain = CResourceChain::Program()) const;

    void OnPositionChanged(CGame& game) override;
    void OnHeaderChanged(CGame& game) override;
    void OnAnnotationChanged(CGame& game, CMoveNode& currentMove) override;
    void OnLinesChanged(CAIKernel& kernel, const CAnalysisLines& lines) override;
    void OnKernelChanged(CAIKernel& kernel) override;

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void ApplyAlignment();

    const CRegistry& m_registry;
    CInfoPanelModel m_model;
    CGame* m_game = nullptr;
    CAIKernel* m_kernel = nullptr;
    CCmdTarget* m_menuTarget = nullptr;
    wxFont m_figurineFont;
};

} // namespace talvorn
