#pragma once
// The frame's answer to the engine pane's "Move Selection...": the legal
// moves of the analysed position in a list of check boxes, the searched
// ones checked.

#include "views/EnginePane.h"

#include <wx/window.h>

namespace talvorn {

class CFrameMoveSelection : public IMoveSelectionPrompt {
public:
    explicit CFrameMoveSelection(wxWindow* parent) : m_parent(parent) { }
    bool SelectMoves(const CPosition& position, const std::vector<ChessMove>& legal,
                     std::vector<ChessMove>& checked) override;

private:
    wxWindow* m_parent;
};

} // namespace talvorn
