#pragma once
// The choice of a game of a training database (template 198 "Opening
// Training" with the chosen game's moves below the tree, 199 "Endgame
// Training" without): the games tree of the database, OK once a game is
// chosen, a double tap chooses and ends. The caller opens the database and
// asks; the answer is the chosen game's number.

#include "dialogs/SelectTrainingForm.h"
#include "widgets/ui/HeaderDialog.h"

#include <functional>
#include <optional>
#include <string>

class wxStaticText;

namespace talvorn {

class CGameDatabase;
class CGamesTree;

enum SelectTrainingControl : int {
    kTrainingPreviewStatic = 1126,
    kTrainingGamesTree = 1127,
};
inline constexpr uint32_t kSelectTrainingToolBar = 221;

class CSelectTrainingDialog : public CHeaderDialog {
public:
    CSelectTrainingDialog(wxWindow* parent, CGameDatabase* database, bool opening,
                          const CResourceChain& chain = CResourceChain::Program());

    // Runs the dialog; the chosen game after OK, none after Cancel.
    std::optional<int> Ask();
    // The chosen game, -1 for none.
    int GetSelected() const { return m_form.GetSelected(); }
    const CSelectTrainingForm& Form() const { return m_form; }
    CGamesTree* GetTree() const { return m_tree; }
    wxStaticText* GetPreview() const { return m_preview; }

    void UpdateToolBarCmdUI() override;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void OnSelected(int game);
    void OnActivated(int game);
    void LayOut() override;

    CGameDatabase* m_pDatabase;
    CSelectTrainingForm m_form;
    // Read failures: a message box.
    std::function<void(const std::wstring&)> m_showError;
    CMoveTextFormatter m_formatter;
    CGamesTree* m_tree = nullptr;
    wxStaticText* m_preview = nullptr;
};

} // namespace talvorn
