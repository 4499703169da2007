#pragma once
// The file dialog's file-type combo: one item per (pattern list,
// description) pair of a filter text, showing the description.

#include "widgets/FilterList.h"
#include "widgets/ui/EditCtx.h"

#include <string>
#include <vector>

namespace talvorn {

class CFilterComboBox : public CComboBoxExt {
public:
    // currentIndex: the pair to select, restored from the owner's settings.
    CFilterComboBox(wxWindow* parent, wxWindowID id, std::wstring_view filterText, int currentIndex = 0,
                    const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // After the owner changed the pairs.
    void Fill();
    std::vector<CFilterPair>& Filters() { return m_filters; }
    // The selected pair's pattern list; "*.*" without a selection.
    std::wstring GetCurrentPattern();
    int GetCurrentIndex() const { return m_currentIndex; }

private:
    std::vector<CFilterPair> m_filters;
    int m_currentIndex;
};

} // namespace talvorn
