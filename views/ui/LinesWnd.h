#pragma once
// The lines area of the engine pane: the engine's main lines as a text
// block or as a list (CLinesModel decides what), the one shown that the
// model's layout asks for. Its width in average characters decides the
// narrow form; the list's rows wrap between moves at its width.

#include "views/LinesModel.h"
#include "widgets/ui/ListBoxEx.h"
#include "widgets/ui/StaticEx.h"

#include <functional>

namespace talvorn {

inline constexpr int kLinesWndId = 1111;
inline constexpr int kLinesListId = 291;

class CLinesWnd : public wxWindow {
public:
    CLinesWnd(wxWindow* parent, CLinesModel& model, wxWindowID id = kLinesWndId,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CLinesWnd() override;

    // Shows the model's text, rows and layout.
    void Sync();
    // Shows the list or the text block.
    void UpdateLayout();
    // The width in average characters of the window's font.
    int GetWidthInChars() const;

    CStaticEx* GetTextBlock() const { return m_text; }
    CListBoxEx* GetList() const { return m_list; }

    // Told when the width in characters may have changed.
    std::function<void(int widthInChars)> m_onWidthChanged;

private:
    void OnSize(wxSizeEvent& event);
    // The model's rows wrapped at the list's width.
    void ShowRows();

    CLinesModel& m_model;
    CStaticEx* m_text = nullptr;
    CListBoxEx* m_list = nullptr;
};

} // namespace talvorn
