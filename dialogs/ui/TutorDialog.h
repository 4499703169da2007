#pragma once
// The coach's warning about the user's last move (template 194, caption
// "Coach"): "Your last move 12.Nf3 is bad!" with OK (take it back), "Ignore"
// and the "Coach is watching" box, read back after either button: every way
// of ending it is an answer, so Ask() gives one always. Keys pressed
// before the dialog came up are dropped: the box appears a moment after the
// engine's reply, and a key meant for the board would otherwise press its
// default button.

#include "core/chess/MoveNode.h"
#include "engineplay/PlayPrompt.h"
#include "platform/Resource.h"
#include "widgets/ui/SmallDialog.h"

namespace talvorn {

inline constexpr uint32_t kTutorDialogTemplate = 194;

enum TutorDialogControl : int {
    kTutorTextStatic = 1118,
    kCoachWatchingCheckBox = 1159,
};

class CTutorDialog : public CSmallDialog {
public:
    // The move warned about and its ply (1 for White's first move).
    CTutorDialog(wxWindow* parent, const CMoveNode& move, int ply,
                 const CResourceChain& chain = CResourceChain::Program());

    // Runs the dialog: OK takes the move back; "Ignore", Escape and the close
    // box keep it. The "Coach is watching" box counts either way.
    CCoachRemarkAnswer Ask();

    // Whether key presses reach the controls yet.
    bool AcceptsKeys() const { return m_acceptKeys; }

protected:
    // The compact rows (CCoachRows): the text broken to the width (in the
    // dialog's own font where the room is too low for the enlarged one), the
    // box, the buttons.
    bool FitInto(const wxSize& room) override;

private:
    void StoreControls();

    CMoveNode m_move;
    std::wstring m_text;
    // The box's label on one line (FitInto may break it).
    std::wstring m_boxLabel;
    int m_designWidth = 0;
    int m_nPly = 0;
    int m_bCoachWatching = 1;

    bool m_acceptKeys = false;
};

} // namespace talvorn
