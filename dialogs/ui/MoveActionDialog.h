#pragma once
// "New Move" (template 187): asked when a move is entered where a different
// move follows. It lists the existing line and its variations and answers a
// move-entry action with a variation index; the action chosen is remembered
// under "MoveActionDialog:LastMoveAction" (-1 after a cancel) and puts the
// focus on its button next time. CMoveActionQuestion is the game command
// target's question built on it.

#include "core/chess/MoveActionPrompt.h"
#include "core/util/SettingsStore.h"
#include "platform/Resource.h"
#include "views/ui/MoveLinesListBox.h"
#include "widgets/ui/SmallDialog.h"

#include <wx/checkbox.h>

namespace talvorn {

inline constexpr uint32_t kMoveActionDialogTemplate = 187;

class CMoveActionDialog : public CSmallDialog {
public:
    CMoveActionDialog(wxWindow* parent, CSettingsStore& settings,
                      const CResourceChain& chain = CResourceChain::Program());
    ~CMoveActionDialog() override;

    // The caller gives the list its line before running the dialog.
    CMoveLinesListBox* GetList() const { return m_list; }
    // The control the focus starts on.
    int GetInitialFocus() const { return m_initialFocus; }
    // The action a button chose, with its variation and the "always" box;
    // none before a choice.
    std::optional<MoveActionChoice> Choice() const;

private:
    void OnButton(wxCommandEvent& event);

    int m_nVariation = 0;
    int m_nAction = -1;
    int m_nLastAction = -1;
    bool m_bAlways = false;

    CSettingsStore& m_settings;
    CMoveLinesListBox* m_list = nullptr;
    wxCheckBox* m_always = nullptr;
    int m_initialFocus = 0;
};

class CMoveActionQuestion : public IMoveActionPrompt {
public:
    CMoveActionQuestion(wxWindow* parent, CSettingsStore& settings,
                        const CResourceChain& chain = CResourceChain::Program())
        : m_parent(parent), m_settings(settings), m_chain(chain)
    { }

    std::optional<MoveActionChoice> Ask(const CGame& game) override;

private:
    wxWindow* m_parent;
    CSettingsStore& m_settings;
    const CResourceChain& m_chain;
};

} // namespace talvorn
