#pragma once
// The frame's status bar: its pane names the opening of the current game
// (the ECO code with the opening's name, "(Startposition)" or "(Unknown
// Opening)"), and is disabled without a game.

#include "widgets/ui/SimpleStatusBar.h"
#include "core/chess/Game.h"

namespace talvorn {

class CECOStatusBar : public CSimpleStatusBar {
public:
    CECOStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY) : CSimpleStatusBar(parent, id) { }

    void SetGame(const CGame* game) { m_game = game; }
    void UpdatePane(CCmdUI& ui) override;

private:
    const CGame* m_game = nullptr;
};

} // namespace talvorn
