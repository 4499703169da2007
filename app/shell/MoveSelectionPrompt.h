#pragma once
// The frame's answer to the engine pane's "Move Selection...": the move
// selection dialog over the legal moves of the analysed position, the
// searched ones ticked.

#include "platform/Resource.h"
#include "views/EnginePane.h"

#include <wx/window.h>

namespace talvorn {

class CFrameMoveSelection : public IMoveSelectionPrompt {
public:
    CFrameMoveSelection(wxWindow* parent, const CResourceChain& chain) : m_parent(parent), m_chain(chain) { }
    bool SelectMoves(const CPosition& position, const std::vector<ChessMove>& legal,
                     std::vector<ChessMove>& checked) override;

private:
    wxWindow* m_parent;
    const CResourceChain& m_chain;
};

} // namespace talvorn
