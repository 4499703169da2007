#pragma once
// The numeric entry of the program's dialogs: an edit with the edit context
// menu and a horizontal spin button (id 127) beside its right edge, five
// quarters of its height wide, that follows its size, place, visibility and
// enabled state. The number is the edit's text: the arrows and the up and
// down keys step it within the range; an empty text stays empty until the
// user steps. A range set before the spin exists waits; a range whose ends
// are equal is never applied.

#include "widgets/ui/EditCtx.h"
#include "widgets/ui/SpinArrows.h"

#include <wx/weakref.h>

namespace talvorn {

class CSpinEdit : public CEditCtx {
public:
    CSpinEdit(wxWindow* parent, wxWindowID id, const wxString& text = wxString(),
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
              const CResourceChain& chain = CResourceChain::Program());
    ~CSpinEdit() override;

    void SetRange(int low, int high);
    CSpinArrows* GetSpin() const { return m_spin.get(); }
    // Makes the spin once (when the edit was made without one).
    void CreateSpin();

    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;
    // Places the spin beside the edit again: the toolkit reports no move of
    // a child window, so an owner that moves the edit calls this.
    void PlaceSpin();

private:
    void Step(int delta);
    // The text's value as the spin counts it, so its halves are enabled as
    // the value allows.
    int SpinValue() const;

    wxWeakRef<CSpinArrows> m_spin;
    int m_pendingLow = 0;
    int m_pendingHigh = 0;
    int m_low = 0;
    int m_high = 100;
};

} // namespace talvorn
