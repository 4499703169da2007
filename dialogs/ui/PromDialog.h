#pragma once
// The promotion question: a small dialog (template 153, "Promotion") with four
// piece buttons (queen, rook, bishop, knight) drawn in the colour of the side
// that promotes. A tap on a button ends it with that piece; closing it
// chooses nothing. CPromotionAsker asks through it, centred over its parent:
// the board's owner makes one over the board and hands it to the board.

#include "dialogs/PromotionPieces.h"
#include "views/board/PromotionPrompt.h"
#include "views/board/ui/BmpManager.h"
#include "platform/Resource.h"
#include "widgets/ui/SmallDialog.h"

#include <array>
#include <optional>

namespace talvorn {

class CPieceButton;

inline constexpr uint32_t kPromotionDialogTemplate = 153;

class CPromDialog : public CSmallDialog {
public:
    // colour: the side that promotes (0 White, 1 Black); the buttons show
    // its pieces.
    CPromDialog(CBmpManager* manager, wxWindow* parent, int colour,
                const CResourceChain& chain = CResourceChain::Program());

    // The code of the piece tapped; none when the dialog was closed.
    std::optional<int> Ask();

    CPieceButton* GetButton(int id) const;

private:
    void OnPieceButton(wxCommandEvent& event);

    CBmpManager* m_manager;
    std::array<CPieceButton*, 4> m_buttons{};
    int m_colour = 0;
    int m_chosen = 0;
};

class CPromotionAsker : public IPromotionPrompt {
public:
    CPromotionAsker(wxWindow* parent, CBmpManager* manager) : m_parent(parent), m_manager(manager) { }

    std::optional<int> AskPromotionPiece(int colour) override;

private:
    wxWindow* m_parent;
    CBmpManager* m_manager;
};

} // namespace talvorn
