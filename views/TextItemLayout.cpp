// Layout of the text item control: items flow left to right with the pen,
// text is wrapped at spaces and line breaks (only a word wider than a whole
// line is divided: after its move number, else it is cut), and a relayout
// stops as soon as an item lands where it was.

#include "views/TextItemModel.h"

#include <algorithm>

namespace talvorn {
namespace {

bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

bool IsSingleWord(const std::wstring& text) { return text.find_first_of(L" \r\n\t") == std::wstring::npos; }

// Where a word too wide for any line breaks best: after the dots that end a
// leading move number ("37." or "37..."), when the number ends within the
// first `fit` characters and a move follows. 0 when there is no such place.
int NumberBreak(std::wstring_view word, int fit)
{
    const size_t dot = word.find_first_not_of(L"0123456789");
    if (dot == std::wstring_view::npos || dot == 0 || word[dot] != L'.') return 0;
    size_t end = dot;
    while (end < word.size() && word[end] == L'.')
        ++end;
    if (end >= word.size() || word[end] == L' ' || IsLineBreak(word[end])) return 0;
    return end <= static_cast<size_t>(fit) ? static_cast<int>(end) : 0;
}

} // namespace

CRect CTextItem::Area() const
{
    CRect area;
    for (const auto& fragment : m_fragments)
        area = UnionRect(area, fragment->m_rect);
    return area;
}

CTextLine& CTextItemModel::GetLine(int index)
{
    while (static_cast<int>(m_lines.size()) <= index)
        m_lines.push_back(std::make_unique<CTextLine>());
    CTextLine& line = *m_lines[index];
    line.Clear();
    return line;
}

CTextFragment& CTextItemModel::GetFragment(CTextItem& item, int index)
{
    while (static_cast<int>(item.m_fragments.size()) <= index) {
        auto fragment = std::make_unique<CTextFragment>();
        fragment->m_owner = &item;
        item.m_fragments.push_back(std::move(fragment));
    }
    return *item.m_fragments[index];
}

bool CTextItemModel::LineHasFragments(const Pen& pen) const { return pen.count > 0; }

void CTextItemModel::NewLine(Pen& pen, const CTextItem* item)
{
    pen.x = m_leftMargin + (item ? item->m_indent : 0);
    // A line that holds nothing stays the current one: consecutive breaks
    // never leave an empty line.
    if (!LineHasFragments(pen)) return;
    pen.y = m_lines[pen.line]->m_rect.bottom + m_lineGap;
    ++pen.line;
    pen.count = 0;
}

void CTextItemModel::PlaceFragment(CTextItem& item, int index, Pen& pen, int first, int count, CSize size)
{
    CTextFragment& fragment = GetFragment(item, index);
    fragment.m_rect = {pen.x, pen.y, pen.x + size.cx, pen.y + size.cy};
    fragment.m_line = pen.line;
    fragment.m_posInLine = pen.count++;
    fragment.m_first = first;
    fragment.m_count = count;
    CTextLine& line = *m_lines[pen.line];
    line.m_fragments.push_back(&fragment);
    line.m_rect = UnionRect(line.m_rect, fragment.m_rect);
    pen.x += size.cx + m_itemGap;
}

CRect CTextItemModel::Relayout(int first, int mustReach)
{
    first = std::clamp(first, 0, GetItemCount());
    // Continue from the nearest earlier item that has fragments (items whose
    // text is empty or only line breaks have none).
    while (first > 0 && m_items[first - 1]->m_fragments.empty())
        --first;

    m_itemGap = m_leftMargin;
    if (m_spaceBetweenItems) {
        std::vector<int> positions(1);
        m_itemGap = std::max(m_leftMargin, m_measurer.Measure(L" ", 0x7FFFFFFF, positions).m_size.cx);
    }
    CRect invalid;
    Pen pen;
    if (first == 0) {
        pen = {m_leftMargin, m_lineGap, 0, 0};
        if (m_lines.empty()) GetLine(0);
    } else {
        const CTextItem& previous = *m_items[first - 1];
        const CTextFragment& last = *previous.m_fragments.back();
        pen = {last.m_rect.right + m_itemGap, last.m_rect.top, last.m_line, last.m_posInLine + 1};
        CTextLine& line = *m_lines[last.m_line];
        line.m_fragments.resize(pen.count);
        line.m_rect = {};
        for (const CTextFragment* fragment : line.m_fragments)
            line.m_rect = UnionRect(line.m_rect, fragment->m_rect);
        if (previous.m_flags & TextItemFlag::EndsLine) NewLine(pen, nullptr);
    }

    bool reachedEnd = true;
    const int count = GetItemCount();
    for (int index = first; index < count; ++index) {
        CTextItem& item = *m_items[index];
        const bool atLineStart = pen.count == 0;
        if (atLineStart && pen.line < static_cast<int>(m_lines.size()) && index > first && index > mustReach &&
            !item.m_fragments.empty()) {
            const CTextFragment& head = *item.m_fragments.front();
            const CTextLine& line = *m_lines[pen.line];
            // The head must also show the text from its first character: an
            // item that wrapped from an earlier line skipped its leading
            // spaces there, and starting a line it would keep them.
            if (head.m_line == pen.line && head.m_posInLine == 0 && head.m_first == 0 && !line.m_fragments.empty() &&
                line.m_fragments.front() == &head && head.m_rect.left == pen.x + item.m_indent &&
                head.m_rect.top == pen.y) {
                reachedEnd = false;
                break;
            }
        }
        invalid = UnionRect(invalid, item.Area());
        if (atLineStart) {
            GetLine(pen.line);
            pen.x += item.m_indent;
        } else if (item.m_flags & TextItemFlag::NewLine) {
            NewLine(pen, &item);
            GetLine(pen.line);
        }
        if (item.m_image)
            LayoutImage(item, pen);
        else
            LayoutText(item, pen);
        if ((item.m_flags & TextItemFlag::EndsLine) && LineHasFragments(pen)) NewLine(pen, nullptr);
        invalid = UnionRect(invalid, item.Area());
    }

    if (reachedEnd) {
        const size_t used = static_cast<size_t>(pen.line) + (LineHasFragments(pen) ? 1 : 0);
        if (m_lines.size() > used) m_lines.resize(used);
        while (!m_lines.empty() && m_lines.back()->m_fragments.empty())
            m_lines.pop_back();
    }
    SetDocumentHeight(m_lines.empty() ? 2 * m_lineGap : m_lines.back()->m_rect.bottom + m_lineGap);
    return invalid;
}

void CTextItemModel::LayoutText(CTextItem& item, Pen& pen)
{
    const std::wstring& text = item.m_text;
    const int length = static_cast<int>(text.size());
    const int rightLimit = RightLimit();
    if (static_cast<int>(m_positions.size()) < length) m_positions.resize(length);
    int made = 0;
    int pos = 0;
    while (pos < length) {
        int take = 0; // characters the fragment shows
        int skip = 0; // characters consumed after them
        CSize size;
        bool measured = false;

        if (pos == 0 && item.m_fragments.size() == 1 && !item.m_fragments[0]->m_rect.IsEmpty() && IsSingleWord(text)) {
            const CRect& old = item.m_fragments[0]->m_rect;
            if (pen.x + old.Width() <= rightLimit) {
                take = length;
                size = {old.Width(), old.Height()};
                measured = true;
            } else if (LineHasFragments(pen) && old.Width() <= rightLimit - m_leftMargin - item.m_indent) {
                measured = true; // nothing fits here: the word moves on whole
            }
        }
        if (!measured) {
            int end = pos;
            while (end < length && !IsLineBreak(text[end]))
                ++end;
            int run = end;
            while (run < length && IsLineBreak(text[run]))
                ++run;
            const int candidate = end - pos;
            const std::wstring_view candidateText(text.data() + pos, candidate);
            const CTextMeasure measure =
                m_measurer.Measure(candidateText, std::max(0, rightLimit - pen.x), m_positions);
            const int fit = pen.x > rightLimit ? 0 : std::min(measure.m_fit, candidate);
            size.cy = measure.m_size.cy;
            if (fit == candidate) {
                take = candidate;
                skip = run - end;
            } else if (fit > 0) {
                int space = fit - 1;
                while (space >= 0 && candidateText[space] != L' ')
                    --space;
                if (space >= 0) {
                    // Lines break at spaces: a word too wide for the rest of
                    // the line starts the next one (and is cut there only
                    // when it is wider than a whole line).
                    if (space == 0 && !LineHasFragments(pen)) {
                        take = fit;
                    } else {
                        take = space;
                        skip = 1;
                    }
                } else if (const int number = NumberBreak(candidateText, fit);
                           number > 0 && (!LineHasFragments(pen) || !FitsALine(item, text, pos))) {
                    // A numbered move wider than a line: the number ends this
                    // line and the move starts the next, never cut.
                    take = number;
                } else if (!LineHasFragments(pen)) {
                    take = fit; // a cut inside the word on an empty line
                }
            }
            // An empty line always takes something, so that a view too
            // narrow for any character still ends its layout.
            if (take == 0 && skip == 0 && !LineHasFragments(pen) && candidate > 0) {
                take = 1;
                if (fit == 0) m_measurer.Measure(candidateText.substr(0, 1), INT_MAX / 2, m_positions);
            }
            if (take > 0) size.cx = m_positions[take - 1];
        }
        if (take > 0) {
            PlaceFragment(item, made++, pen, pos, take, size);
        }
        pos += take + skip;
        // Spaces and line breaks at the text's end open no line: the next
        // item goes on where the last fragment ended.
        if (text.find_first_not_of(L" \r\n", pos) == std::wstring::npos) pos = length;
        if (pos < length) {
            NewLine(pen, &item);
            GetLine(pen.line);
            while (pos < length && (text[pos] == L' ' || IsLineBreak(text[pos])))
                ++pos;
        }
    }
    item.m_fragments.resize(made);
}

bool CTextItemModel::FitsALine(const CTextItem& item, const std::wstring& text, int pos)
{
    int end = pos;
    while (end < static_cast<int>(text.size()) && text[end] != L' ' && !IsLineBreak(text[end]))
        ++end;
    std::vector<int> positions(end - pos);
    const CTextMeasure word = m_measurer.Measure(std::wstring_view(text.data() + pos, end - pos),
                                                 RightLimit() - m_leftMargin - item.m_indent, positions);
    return word.m_fit >= end - pos;
}

void CTextItemModel::LayoutImage(CTextItem& item, Pen& pen)
{
    CSize size = item.m_image->GetSize();
    if (!item.m_fragments.empty() && !item.m_fragments[0]->m_rect.IsEmpty()) {
        const CRect& old = item.m_fragments[0]->m_rect;
        size = {old.Width(), old.Height()};
    }
    const bool centred = (item.m_flags & TextItemFlag::Centred) != 0;
    if (centred) pen.x = (m_view.Width() - size.cx) / 2;
    if (LineHasFragments(pen) && pen.x + size.cx > RightLimit()) {
        NewLine(pen, &item);
        GetLine(pen.line);
        if (centred) pen.x = (m_view.Width() - size.cx) / 2;
    }
    PlaceFragment(item, 0, pen, 0, 0, size);
    item.m_fragments.resize(1);
}

void CTextItemModel::SetDocumentHeight(int height)
{
    m_document.right = m_view.Width();
    if (height == m_document.bottom) return;
    m_document = {0, 0, m_view.Width(), height};
    UpdateScrollBar();
}

int CTextItemModel::FindLine(int y, LineSearch mode) const
{
    const int count = static_cast<int>(m_lines.size());
    if (count == 0) return -1;
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const CRect& rect = m_lines[middle]->m_rect;
        if (y < rect.top)
            high = middle - 1;
        else if (y > rect.bottom)
            low = middle + 1;
        else
            return middle;
    }
    // y lies in the gap between lines high and low (= high + 1).
    switch (mode) {
    case LineSearch::Exact: return -1;
    case LineSearch::Next: return std::clamp(low, 0, count - 1);
    case LineSearch::Previous: return std::clamp(high, 0, count - 1);
    }
    return -1;
}

const CTextFragment* CTextItemModel::HitTest(CPoint point) const
{
    const int index = FindLine(point.y, LineSearch::Exact);
    if (index < 0) return nullptr;
    for (const CTextFragment* fragment : m_lines[index]->m_fragments) {
        const CRect& r = fragment->m_rect;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return fragment;
    }
    return nullptr;
}

CRect CTextItemModel::VisibleFragments(const CRect& documentRect, std::vector<const CTextFragment*>& out) const
{
    out.clear();
    const CRect area = IntersectRect(documentRect, m_view);
    if (area.IsEmpty() || m_lines.empty()) return area;
    const int firstLine = FindLine(area.top, LineSearch::Next);
    const int lastLine = FindLine(area.bottom, LineSearch::Previous);
    for (int index = firstLine; index <= lastLine; ++index) {
        const CTextLine& line = *m_lines[index];
        if (IntersectRect(line.m_rect, area).IsEmpty()) continue;
        out.insert(out.end(), line.m_fragments.begin(), line.m_fragments.end());
    }
    return area;
}

void CTextItemModel::ResetLayout()
{
    for (auto& line : m_lines)
        line->Clear();
    for (auto& item : m_items)
        item->m_fragments.clear();
    Relayout(0, 0);
}

} // namespace talvorn
