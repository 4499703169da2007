#pragma once
// A text item host without a window for headless runs of the text item
// logic (benchmarks, fuzzing): it draws nothing and keeps only the scroll
// position the logic reads back.

#include "views/TextItemModel.h"

namespace talvorn {

class CQuietTextItemHost : public ITextItemHost {
public:
    void DrawArea(const CRect&) override { }
    void InvalidateArea(const CRect&) override { }
    void ScrollBuffer(int) override { }
    void RecreateBuffer() override { }
    void SetScrollInfo(int, int, int position) override { m_position = position; }
    int GetScrollPos() const override { return m_position; }
    void PostScroll(ScrollCode, int) override { }

private:
    int m_position = 0;
};

} // namespace talvorn
