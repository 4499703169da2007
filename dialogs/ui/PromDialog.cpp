/*
 * Builds the piece buttons from the dialog template and turns a tap on one into a piece code. The
 * constructor creates the controls and then gives them their pieces; the tap handler stores the
 * code in m_chosen and ends the dialog, and Ask reads it once the modal loop returns.
 */
#include "dialogs/ui/PromDialog.h"

#include "views/ui/PieceButton.h"

namespace talvorn {

CPromDialog::CPromDialog(CBmpManager* manager, wxWindow* parent, int colour, const CResourceChain& chain)
    : CSmallDialog(parent, "Promotion", wxCAPTION | wxCLOSE_BOX), m_manager(manager), m_colour(colour & 1)
{
    SetHelpTopic(L"PROMOTION_DIALOG");
    CControlBindings bindings;
    for (size_t i = 0; i < kPromotionButtons.size(); ++i) {
        // Stores the button under the same index as its kPromotionButtons entry. An entry whose
        // factory never runs stays null, hence the test in the next loop.
        bindings.Bind(static_cast<uint16_t>(kPromotionButtons[i].id),
                      [this, i](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
                          auto* button =
                              new CPieceButton(&owner, item.m_id, m_manager, rect.GetPosition(), rect.GetSize());
                          m_buttons[i] = button;
                          return button;
                      });
    }
    CreateControls(chain, kPromotionDialogTemplate, bindings);
    for (size_t i = 0; i < kPromotionButtons.size(); ++i)
        if (m_buttons[i] != nullptr) m_buttons[i]->SetPiece(PromotionCode(m_colour, kPromotionButtons[i].piece));
    Bind(wxEVT_BUTTON, &CPromDialog::OnPieceButton, this);
}

std::optional<int> CPromDialog::Ask()
{
    // A code of 0 means no button was tapped, so even an OK result then answers none.
    if (ShowModal() != wxID_OK || m_chosen == 0) return std::nullopt;
    return m_chosen;
}

CPieceButton* CPromDialog::GetButton(int id) const
{
    for (size_t i = 0; i < kPromotionButtons.size(); ++i)
        if (kPromotionButtons[i].id == id) return m_buttons[i];
    return nullptr;
}

void CPromDialog::OnPieceButton(wxCommandEvent& event)
{
    for (const CPromotionButton& button : kPromotionButtons) {
        if (button.id != event.GetId()) continue;
        m_chosen = PromotionCode(m_colour, button.piece);
        EndDialog(wxID_OK);
        return;
    }
    // Events from other buttons pass on to further handlers.
    event.Skip();
}

std::optional<int> CPromotionAsker::AskPromotionPiece(int colour)
{
    return CPromDialog(m_manager, m_parent, colour).Ask();
}

} // namespace talvorn
