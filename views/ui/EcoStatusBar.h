#pragma once
// The frame's status bar: its pane names the opening of the current game
// (the ECO code with the opening's name, "(Startposition)" or "(Unknown
// Opening)"), and is disabled without a game.

#include "widgets/ui/PaneWindow.h"
#include "widgets/ui/SimpleStatusBar.h"
#include "core/chess/Game.h"

namespace talvorn {

class CECOStatusBar : public CSimpleStatusBar, public IDocumentFollower {
public:
    CECOStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY) : CSimpleStatusBar(parent, id) { }

    // Names the opening of the notifier's game (null: none).
    void FollowGame(CGameNotifier* notifier) override;
    void UpdatePane(CCmdUI& ui) override;

private:
    const CGame* m_game = nullptr;
};

} // namespace talvorn
