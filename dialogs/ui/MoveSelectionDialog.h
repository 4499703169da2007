#pragma once
// The engine's "Move Selection" (template 1243): every legal move of the
// analysed position as an item with a check box (list 1244, items in
// columns without a header); the ticked moves
// are the moves the engine may search. The toolbar selects all, none or the
// others; OK waits for a ticked move. The dialog is made on the moves' form
// and answers the ticked moves.

#include "dialogs/MoveSelectionForm.h"
#include "core/chess/MoveTextFormatter.h"
#include "platform/CmdTarget.h"
#include "widgets/ui/HeaderDialog.h"

#include "widgets/ui/ListCtrlEx.h"

#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CMoveSelectionList : public CListCtrlEx, public CCmdTarget {
public:
    CMoveSelectionList(wxWindow* parent, wxWindowID id = kMoveSelectionList,
                       const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // The moves: set before the window exists, or fill the rows again after.
    CMoveSelectionForm& Form() { return m_form; }
    const CMoveSelectionForm& Form() const { return m_form; }
    // One row per legal move; the selected row stays selected.
    void FillRows();
    // Every row's check box from the ticked moves.
    void ShowTicks() { Refresh(); }
    // The column's width for the screen: 80 units at 96 dots per inch.
    static int ColumnWidth();
    bool IsItemChecked(int row) const { return m_form.IsRowTicked(row); }
    std::wstring GetItemText(int row) const;

    CListCell GetCell(int row, int column) const override;
    // A tap on a box or Space ticks or clears the row's move and tells the
    // parent.
    void OnCheck(int row, int column) override;

private:
    CMoveSelectionForm m_form;
    CMoveTextFormatter m_formatter;
    std::vector<std::wstring> m_texts;
};

class CMoveSelectionDialog : public CHeaderDialog {
public:
    CMoveSelectionDialog(wxWindow* parent, CMoveSelectionForm form,
                         const CResourceChain& chain = CResourceChain::Program());

    // Runs the dialog; the ticked moves after OK (never none ticked), none
    // after Cancel.
    std::optional<std::vector<ChessMove>> Ask();
    // Made with the dialog's controls; the form is the list's.
    CMoveSelectionList* GetList() const { return m_list; }
    // The list's commands first, then the dialog's.
    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override;
    void UpdateToolBarCmdUI() override;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void LayOut() override;
    CMoveSelectionForm& ActiveForm() { return m_list != nullptr ? m_list->Form() : m_form; }

    // Held here until the list exists, then handed to it.
    CMoveSelectionForm m_form;
    CMoveSelectionList* m_list = nullptr;
};

} // namespace talvorn
