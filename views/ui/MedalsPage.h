#pragma once
// Ticking medals: a report list of the sixteen medals with check boxes, and
// the medals page (a preview strip above the list) for the move annotation
// and database filter sheets.

#include "widgets/ui/DrawnWindow.h"
#include "widgets/ui/ListCtrlEx.h"
#include "widgets/ui/SheetPropertyPage.h"
#include "platform/CommandTable.h"

#include <cstdint>

namespace talvorn {

class CMedalCheckList : public CListCtrlEx {
public:
    CMedalCheckList(wxWindow* parent, wxWindowID id = 390, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);

    // Ticks the rows of the set's bits.
    void SetMedals(uint32_t medals);
    uint32_t GetMedals() const { return m_medals; }
    bool IsItemChecked(int row) const;
    std::wstring GetItemText(int row) const;

    CListCell GetCell(int row, int column) const override;
    // A tap on a box or Space toggles the medal and tells the parent.
    void OnCheck(int row, int column) override;

private:
    uint32_t m_medals = 0;
};

// The strip of the current set (the preview above the list).
class CMedalWnd : public CDrawnWindow {
public:
    CMedalWnd(wxWindow* parent, wxWindowID id = 389, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
    void SetMedals(uint32_t medals);
    uint32_t GetMedals() const { return m_medals; }
    // The strip of the set, or for the empty set a checkerboard.
    void Render(wxDC& dc, const wxSize& size) override;

private:
    uint32_t m_medals = 0;
};

// The medals page of the annotation and database filter sheets (template
// 388): a second title strip (1120), the preview (389) and the list (390).
// The set may be given before the page is first shown.
class CMedalsPage : public CSheetPropertyPage {
public:
    static constexpr uint32_t kTemplateId = 388;

    explicit CMedalsPage(CPropertySheetEx& sheet, const CResourceChain& chain = CResourceChain::Program());

    void SetMedals(uint32_t medals);
    uint32_t GetMedals() const;
    // Null until the page is made.
    CMedalCheckList* List() const { return m_list; }
    CMedalWnd* Preview() const { return m_preview; }

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    // The second strip's title; variants change it.
    virtual void SetSearchHeaderTitle(CDialogHeader& header);
    // The page's toolbar; variants make their own.
    virtual void CreatePageToolBar();

private:
    void LayOut() override;

    CMedalCheckList* m_list = nullptr;
    CMedalWnd* m_preview = nullptr;
    uint32_t m_medals = 0;
};

} // namespace talvorn
