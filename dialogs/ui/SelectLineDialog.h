#pragma once
// "Choose Line" (template 165): asked when stepping forward where the next
// move has variations. A tap on a row (or Enter) closes it with that row at
// once; row 0 is the line itself, row n its variation n - 1. "Always follow
// the mainline" tells the caller to stop asking. CSelectLineQuestion is the
// game command target's question built on it.

#include "core/chess/SelectLinePrompt.h"
#include "platform/Resource.h"
#include "views/ui/MoveLinesListBox.h"
#include "widgets/ui/SmallDialog.h"

#include <wx/checkbox.h>

namespace talvorn {

inline constexpr uint32_t kSelectLineDialogTemplate = 165;

class CSelectLineDialog : public CSmallDialog {
public:
    explicit CSelectLineDialog(wxWindow* parent, const CResourceChain& chain = CResourceChain::Program());

    // The caller gives the list its line before running the dialog.
    CMoveLinesListBox* GetList() const { return m_list; }
    // The row chosen and the "always the main line" box, as OK left them.
    SelectLineChoice Choice() const { return SelectLineChoice{m_nSelection, m_bAlwaysMainLine}; }

private:
    void Confirm();

    int m_nSelection = 0;
    bool m_bAlwaysMainLine = false;

    CMoveLinesListBox* m_list = nullptr;
    wxCheckBox* m_always = nullptr;
};

class CSelectLineQuestion : public ISelectLinePrompt {
public:
    explicit CSelectLineQuestion(wxWindow* parent, const CResourceChain& chain = CResourceChain::Program())
        : m_parent(parent), m_chain(chain)
    { }

    std::optional<SelectLineChoice> Ask(const CGame& game) override;

private:
    wxWindow* m_parent;
    const CResourceChain& m_chain;
};

} // namespace talvorn
