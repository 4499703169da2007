#pragma once
// The frame's game header line: players and result, then event, round and
// date of the current game, drawn on the double-buffered text window. Its
// height fits its text; a double click asks the frame for the game data dialog.

#include "core/chess/Game.h"
#include "widgets/ui/StaticEx.h"
#include "platform/CommandTable.h"

#include <functional>
#include <vector>

namespace talvorn {

class CGameNotifier;

class CGameHeaderStatic : public CStaticEx, public CGameHeaderListener {
public:
    CGameHeaderStatic(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
    ~CGameHeaderStatic() override;

    // Follows the game through its notifier (null: none); the registration
    // is held until the next call or the window's end.
    void FollowGame(CGameNotifier* notifier) override;
    void UpdateText();
    // Takes the height the text needs at the window's width; when it changed
    // and the window is shown, the parent lays its windows out again (after
    // this event, not inside it).
    void FitHeight();
    // The height the text needs at width w.
    int CalcTextHeight(int width) const override;
    // The text centred on the button face.
    void Draw(wxDC& dc, const wxSize& size) override;

    void OnHeaderChanged(CGame& game) override;

    // Called when the height changed; the frame lays out its views.
    std::function<void()> m_onHeightChanged;

private:
    // The lines shown at width w.
    std::vector<wxString> WrappedLines(const wxDC& dc, int width) const;

    CGame* m_game = nullptr;
};

} // namespace talvorn
