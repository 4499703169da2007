#pragma once
// Ticking medals: a report list of the sixteen medals with check boxes, and
// the medals page (a preview strip above the list) for the move annotation
// and database filter sheets.

#include "platform/CommandTable.h"

#include <wx/listctrl.h>
#include <wx/panel.h>

#include <cstdint>

namespace talvorn {

class CMedalCheckList : public wxListCtrl {
public:
    CMedalCheckList(wxWindow* parent, wxWindowID id = 390, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);

    // Ticks the rows of the set's bits.
    void SetMedals(uint32_t medals);
    uint32_t GetMedals() const { return m_medals; }

private:
    void OnItemChecked(wxListEvent& event, bool checked);

    uint32_t m_medals = 0;
    bool m_filling = false;
};

// The strip of the current set (the preview above the list).
class CMedalWnd : public wxWindow {
public:
    CMedalWnd(wxWindow* parent, wxWindowID id = 389, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
    void SetMedals(uint32_t medals);
    uint32_t GetMedals() const { return m_medals; }

private:
    uint32_t m_medals = 0;
};

class CMedalsPage : public wxPanel {
public:
    explicit CMedalsPage(wxWindow* parent, wxWindowID id = 388);

    void SetMedals(uint32_t medals);
    uint32_t GetMedals() const { return m_list->GetMedals(); }
    CMedalCheckList& List() { return *m_list; }
    CMedalWnd& Preview() { return *m_preview; }

private:
    CMedalCheckList* m_list = nullptr;
    CMedalWnd* m_preview = nullptr;
};

} // namespace talvorn
