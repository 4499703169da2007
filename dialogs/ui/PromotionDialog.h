#pragma once
// The question which piece a pawn becomes: a modal choice of queen, rook,
// bishop and knight, in that order, the queen preselected.

#include "views/board/PromotionPrompt.h"

#include <wx/window.h>

namespace talvorn {

class CPromotionDialog : public IPromotionPrompt {
public:
    explicit CPromotionDialog(wxWindow* parent) : m_parent(parent) { }

    std::optional<int> AskPromotionPiece(int colour) override;

private:
    wxWindow* m_parent;
};

} // namespace talvorn
