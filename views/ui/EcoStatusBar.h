#pragma once
// The frame's status bar: its pane names the opening of the current game
// (the ECO code with the opening's name, "(Startposition)" or "(Unknown
// Opening)"), and is disabled without a game. A notice of the program takes
// its place for a while.

#include "widgets/ui/PaneWindow.h"
#include "widgets/ui/SimpleStatusBar.h"
#include "core/chess/Game.h"

#include <optional>
#include <string>

namespace talvorn {

class CECOStatusBar : public CSimpleStatusBar, public IDocumentFollower {
public:
    CECOStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY) : CSimpleStatusBar(parent, id) { }

    // Names the opening of the notifier's game (null: none).
    void FollowGame(CGameNotifier* notifier) override;
    void UpdatePane(CCmdUI& ui) override;
    // A line for the user, shown in place of the opening's name until that
    // changes (the first move); further lines join the first.
    void AddNotice(const std::wstring& line);
    const std::wstring& Notice() const { return m_notice; }

private:
    const CGame* m_game = nullptr;
    std::wstring m_notice;
    std::optional<std::wstring> m_noticeOver;
};

} // namespace talvorn
