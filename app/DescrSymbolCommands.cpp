// The annotation symbol commands of the game command target: a code's
// command puts the code into its slot of the current move, a slot's "(No)"
// command empties the slot (and drops the symbol annotation once all three
// are empty). Their updates show the texts and mark each slot's current code.

#include "app/DescrCmdTarget.h"

#include "core/chess/MoveNode.h"
#include "core/chess/NagText.h"
#include "widgets/SymbolMenu.h"

namespace talvorn {
namespace {

bool IsNoneCommand(unsigned id) { return id > ID_SYMBOL_LAST; }
int CodeOf(unsigned id) { return static_cast<int>(id - ID_SYMBOL_FIRST); }
int NoneSlotOf(unsigned id) { return static_cast<int>(id - ID_SYMBOL_NONE_PREFIX); }

} // namespace

void CDescrCmdTarget::BindSymbolCommands()
{
    // There is no move to annotate at the start of a line.
    const auto allowed = [this] { return CanEdit() && !m_game->IsAtLineStart(); };
    OnCommandRange(ID_SYMBOL_FIRST, ID_SYMBOL_NONE_POSITION, [this, allowed](unsigned id) {
        if (!allowed()) return;
        CAnnotationList annotations = m_game->GetCurrentMove().m_annotations;
        if (!IsNoneCommand(id)) {
            annotations.SetSymbol(CodeOf(id));
        } else if (std::optional<SymbolCodes> codes = annotations.GetSymbols()) {
            (*codes)[static_cast<size_t>(NoneSlotOf(id))] = 0;
            if ((*codes)[0] == 0 && (*codes)[1] == 0 && (*codes)[2] == 0)
                annotations.RemoveSymbols();
            else
                annotations.SetSymbols((*codes)[0], (*codes)[1], (*codes)[2]);
        }
        m_game->SetCurrentMoveAnnotations(annotations);
    });
    OnUpdateRange(ID_SYMBOL_FIRST, ID_SYMBOL_NONE_POSITION, [this, allowed](CCmdUI& ui) {
        const int code = IsNoneCommand(ui.m_nID) ? 0 : CodeOf(ui.m_nID);
        if (std::wstring text; GetNagDescription(code, text)) ui.SetText(text);
        ui.Enable(allowed());
        std::optional<SymbolCodes> codes;
        if (m_game != nullptr) codes = m_game->GetCurrentMove().m_annotations.GetSymbols();
        const int slot = IsNoneCommand(ui.m_nID) ? NoneSlotOf(ui.m_nID) : SymbolSlotOf(code);
        const int held = codes ? (*codes)[static_cast<size_t>(slot)] : 0;
        // A code is marked when its slot holds it, "(No)" when its slot is
        // empty (so all three when the move has no symbols).
        const bool marked = IsNoneCommand(ui.m_nID) ? held == 0 : codes && code != 0 && held == code;
        ui.SetCheck(marked ? 1 : 0);
    });
}

} // namespace talvorn
