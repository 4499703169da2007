/*
 * Keeps the combo's items in the same order as the parsed pairs, so a selected position leads
 * straight back to its pattern list.
 */
#include "widgets/ui/FilterComboBox.h"

namespace talvorn {

CFilterComboBox::CFilterComboBox(wxWindow* parent, wxWindowID id, std::wstring_view filterText, int currentIndex,
                                 const wxPoint& position, const wxSize& size)
    : CComboBoxExt(parent, id, position, size, wxCB_READONLY), m_currentIndex(currentIndex)
{
    ParseFilterString(filterText, m_filters);
    Fill();
}

void CFilterComboBox::Fill()
{
    Clear();
    for (const CFilterPair& pair : m_filters)
        Append(wxString(pair.m_description));
    // With three pairs, an index of 3 or -1 leaves nothing selected.
    const bool known = m_currentIndex >= 0 && static_cast<size_t>(m_currentIndex) < m_filters.size();
    if (!m_filters.empty()) SetSelection(known ? m_currentIndex : wxNOT_FOUND);
}

std::wstring CFilterComboBox::GetCurrentPattern()
{
    // GetCurrentIndex learns of the user's choice only through this call.
    m_currentIndex = GetSelection();
    return FilterPatternAt(m_filters, m_currentIndex);
}

} // namespace talvorn
