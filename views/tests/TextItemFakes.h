/*
 * Replaces real text measuring and the window for tests of text items. The measurer makes every
 * width a multiple of the character count, so line breaks can be worked out by hand. The host
 * records what the model asks for and paints nothing. LineTexts turns the finished layout into
 * strings that a test can compare.
 */
#pragma once
// A fixed-width text measure and a recording host for the text item logic.

#include "views/TextItemModel.h"

#include <string>
#include <utility>
#include <vector>

namespace talvorn {

// Every character is kCharWidth wide and kCharHeight high.
class CFixedWidthMeasurer : public ITextMeasurer {
public:
    static constexpr int kCharWidth = 10;
    static constexpr int kCharHeight = 16;

    // Fills positions with the right edge of each character and counts those within maxWidth. For
    // "2.Nf3" and a maxWidth of 35 the edges are 10 to 50, the fit is 3 and the size 50 by 16: the
    // size covers the whole text, not just the part that fits.
    CTextMeasure Measure(std::wstring_view text, int maxWidth, std::vector<int>& positions) override
    {
        ++m_calls;
        m_measured.emplace_back(text);
        // Only grows the vector, so entries beyond the text may be left over from a longer one.
        if (positions.size() < text.size()) positions.resize(text.size());
        CTextMeasure measure;
        for (size_t i = 0; i < text.size(); ++i) {
            positions[i] = static_cast<int>(i + 1) * kCharWidth;
            if (positions[i] <= maxWidth) measure.m_fit = static_cast<int>(i + 1);
        }
        measure.m_size = {static_cast<int>(text.size()) * kCharWidth, kCharHeight};
        return measure;
    }
    int m_calls = 0;
    std::vector<std::wstring> m_measured;
};

class CRecordingHost : public ITextItemHost {
public:
    void DrawArea(const CRect& rect) override { m_drawn.push_back(rect); }
    void InvalidateArea(const CRect& rect) override { m_invalidated.push_back(rect); }
    void ScrollBuffer(int delta) override { m_bufferScrolls.push_back(delta); }
    void RecreateBuffer() override { ++m_buffers; }
    void SetScrollInfo(int maximum, int page, int position) override
    {
        m_maximum = maximum;
        m_page = page;
        m_position = position;
    }
    // Returns what SetScrollInfo last stored. PostScroll is merely noted and does not move this
    // position.
    int GetScrollPos() const override { return m_position; }
    void PostScroll(ScrollCode code, int position) override { m_posted.emplace_back(code, position); }

    // Forgets the recorded calls but keeps the scroll values, which GetScrollPos still has to
    // answer from, and the buffer count.
    void Clear()
    {
        m_drawn.clear();
        m_invalidated.clear();
        m_bufferScrolls.clear();
        m_posted.clear();
    }

    std::vector<CRect> m_drawn;
    std::vector<CRect> m_invalidated;
    std::vector<int> m_bufferScrolls;
    std::vector<std::pair<ScrollCode, int>> m_posted;
    int m_buffers = 0;
    int m_maximum = 0;
    int m_page = 0;
    int m_position = 0;
};

// The lines as the texts of their fragments, joined by "|".
inline std::vector<std::wstring> LineTexts(const CTextItemModel& model)
{
    std::vector<std::wstring> out;
    for (const auto& line : model.GetLines()) {
        std::wstring text;
        for (const CTextFragment* fragment : line->m_fragments) {
            if (!text.empty()) text += L'|';
            // Takes only the fragment's own part of the item text, so an item that wraps shows up
            // in pieces on its lines.
            text += fragment->m_owner->m_image ? L"<img>"
                                               : fragment->m_owner->m_text.substr(fragment->m_first, fragment->m_count);
        }
        out.push_back(text);
    }
    return out;
}

} // namespace talvorn
