#pragma once
// The frame's answer to the engine pane's "Move Selection...": the move
// selection dialog over the legal moves of the analysed position, the
// searched ones ticked. It opens at the size the user left it at
// ("MoveSelection:Width", "MoveSelection:Height").

#include "core/util/SettingsStore.h"
#include "platform/Resource.h"
#include "views/EnginePane.h"

#include <wx/window.h>

namespace talvorn {

class CFrameMoveSelection : public IMoveSelectionPrompt {
public:
    CFrameMoveSelection(wxWindow* parent, CSettingsStore& settings, const CResourceChain& chain)
        : m_parent(parent), m_settings(settings), m_chain(chain)
    { }
    std::optional<std::vector<ChessMove>> SelectMoves(const CPosition& position, const std::vector<ChessMove>& legal,
                                                      const std::vector<ChessMove>& checked) override;

private:
    wxWindow* m_parent;
    CSettingsStore& m_settings;
    const CResourceChain& m_chain;
};

} // namespace talvorn
