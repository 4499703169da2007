/*
 * Couples a text edit to a pair of spin arrows, with the text as the only stored value. An arrow
 * click reaches Step through the spin's event, and the Up and Down keys call Step directly; Step
 * rewrites the text and repaints the arrows. The arrows read the number back through SpinValue to
 * decide which half is enabled. The spin is a sibling of the edit, not its child, so placing,
 * showing, enabling and destroying it are passed on by hand.
 */
#include "widgets/ui/SpinEdit.h"

#include "widgets/ComboText.h"
#include "widgets/SpinButtonPlacement.h"

#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

CSpinEdit::CSpinEdit(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& position, const wxSize& size,
                     long style, const CResourceChain& chain)
    : CEditCtx(parent, id, text, position, size, style, chain)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        PlaceSpin();
        event.Skip();
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        PlaceSpin();
        event.Skip();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        // These two keys are not skipped, so the edit's own handling of them does not run.
        if (event.GetKeyCode() == WXK_UP || event.GetKeyCode() == WXK_DOWN)
            Step(event.GetKeyCode() == WXK_UP ? 1 : -1);
        else
            event.Skip();
    });
    CreateSpin();
}

CSpinEdit::~CSpinEdit()
{
    // The parent owns the spin too and may have deleted it first; the weak reference is then null.
    // Otherwise it must go now, as its callbacks hold this edit.
    if (m_spin) m_spin->Destroy();
}

void CSpinEdit::CreateSpin()
{
    if (m_spin || GetParent() == nullptr) return;
    m_spin = new CSpinArrows(GetParent(), kSpinButtonId);
    // m_spin is already set, so this call applies the range instead of storing it again. Equal
    // ends, as in the initial 0 and 0, leave the default 0 to 100.
    if (m_pendingLow != m_pendingHigh) SetRange(m_pendingLow, m_pendingHigh);
    m_spin->Show(IsShown());
    m_spin->Enable(IsThisEnabled());
    // The edit's text is the value: the spin reads it and its own step is
    // vetoed, so each half is enabled as the text's value allows.
    m_spin->SetValueSource([this] { return SpinValue(); });
    m_spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& event) {
        Step(1);
        event.Veto();
    });
    m_spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& event) {
        Step(-1);
        event.Veto();
    });
    // Typing can bring the value to or from an end of the range, which changes which half is grey.
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        if (m_spin) m_spin->Refresh();
        event.Skip();
    });
    PlaceSpin();
}

void CSpinEdit::SetRange(int low, int high)
{
    if (!m_spin) {
        m_pendingLow = low;
        m_pendingHigh = high;
        return;
    }
    m_low = low;
    m_high = high;
    m_spin->SetRange(std::min(low, high), std::max(low, high));
}

int CSpinEdit::SpinValue() const
{
    const int low = std::min(m_low, m_high);
    const int high = std::max(m_low, m_high);
    // An empty text sits inside the range: both halves step from it.
    const wxString text = GetValue();
    const int value =
        text.empty() ? (low < high ? low + 1 : low) : std::clamp(ComboTextAsInt(text.ToStdWstring()), low, high);
    // A range from high to low runs the other way.
    return m_low <= m_high ? value : low + high - value;
}

void CSpinEdit::PlaceSpin()
{
    if (!m_spin) return;
    const wxRect edit = GetRect();
    const int border = std::max(1, wxSystemSettings::GetMetric(wxSYS_BORDER_X, this));
    // wxRect's right and bottom are the last pixels inside, hence the + 1 for an exclusive edge: x
    // 10 and width 50 give 59, then 60.
    const CRect spin = SpinButtonRect(CRect{edit.x, edit.y, edit.GetRight() + 1, edit.GetBottom() + 1}, border);
    const wxRect wanted(spin.left, spin.top, spin.Width(), spin.Height());
    if (m_spin->GetRect() != wanted) m_spin->SetSize(wanted);
}

void CSpinEdit::Step(int delta)
{
    const int low = std::min(m_low, m_high);
    const int high = std::max(m_low, m_high);
    // A range from high to low runs the other way.
    const int direction = m_low <= m_high ? delta : -delta;
    // The keys come here without asking CanStep, so this clamp is what keeps their result within
    // the range.
    const int value = std::clamp(ComboTextAsInt(GetValue().ToStdWstring()) + direction, low, high);
    ChangeValue(wxString::Format("%d", value));
    SetInsertionPointEnd();
    // ChangeValue sends no text event, so the repaint bound to wxEVT_TEXT does not happen for a
    // step.
    if (m_spin) m_spin->Refresh();
}

bool CSpinEdit::Show(bool show)
{
    const bool changed = CEditCtx::Show(show);
    if (m_spin) m_spin->Show(show);
    return changed;
}

bool CSpinEdit::Enable(bool enable)
{
    const bool changed = CEditCtx::Enable(enable);
    if (m_spin) m_spin->Enable(enable);
    return changed;
}

} // namespace talvorn
