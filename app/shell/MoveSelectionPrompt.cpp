#include "app/shell/MoveSelectionPrompt.h"

#include "core/chess/MoveTextFormatter.h"
#include "core/util/StringTable.h"
#include "views/EngineNotifier.h"

#include <wx/choicdlg.h>

#include <algorithm>

namespace talvorn {

bool CFrameMoveSelection::SelectMoves(const CPosition& position, const std::vector<ChessMove>& legal,
                                      std::vector<ChessMove>& checked)
{
    CMoveTextFormatter formatter;
    formatter.LoadPieceLetters();
    formatter.LoadSymbols();
    wxArrayString texts;
    wxArrayInt selected;
    for (size_t i = 0; i < legal.size(); ++i) {
        std::wstring text;
        formatter.FormatMove(CompleteMoveNode(position, legal[i]), text);
        texts.Add(wxString(text));
        if (std::find(checked.begin(), checked.end(), legal[i]) != checked.end()) selected.Add(static_cast<int>(i));
    }
    wxMultiChoiceDialog dialog(m_parent, L"", L"Move Selection", texts);
    dialog.SetSelections(selected);
    if (dialog.ShowModal() != wxID_OK) return false;
    checked.clear();
    for (int index : dialog.GetSelections())
        checked.push_back(legal[static_cast<size_t>(index)]);
    return !checked.empty();
}

} // namespace talvorn
