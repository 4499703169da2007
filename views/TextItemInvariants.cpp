/*
 * Checks that the lines and the items of a text layout describe the same fragments, and returns
 * the first contradiction as text, or an empty string if there is none. The first pass goes
 * through the lines and notes each fragment met; the second holds the items' fragments against
 * those notes.
 */
#include "views/TextItemInvariants.h"

#include <map>

namespace talvorn {

std::string CheckTextItemLayout(const CTextItemModel& model)
{
    const auto& lines = model.GetLines();
    std::map<const CTextFragment*, int> referenced;
    for (size_t l = 0; l < lines.size(); ++l) {
        const CTextLine& line = *lines[l];
        CRect rect;
        for (size_t p = 0; p < line.m_fragments.size(); ++p) {
            const CTextFragment* fragment = line.m_fragments[p];
            if (fragment->m_line != static_cast<int>(l) || fragment->m_posInLine != static_cast<int>(p))
                return "fragment " + std::to_string(p) + " of line " + std::to_string(l) + " holds other indexes";
            if (++referenced[fragment] > 1) return "fragment referenced twice";
            rect = UnionRect(rect, fragment->m_rect);
        }
        // A line without fragments must therefore have a default rectangle.
        if (!(rect == line.m_rect)) return "line " + std::to_string(l) + " rectangle is not its fragments' union";
        // Lines may touch: below a bottom of 20, a top of 20 passes and 19 fails.
        if (l > 0 && !line.m_rect.IsEmpty() && line.m_rect.top < lines[l - 1]->m_rect.bottom)
            return "line " + std::to_string(l) + " overlaps the line above";
    }
    if (!lines.empty() && lines.back()->m_fragments.empty()) return "empty line at the end";
    size_t fragments = 0;
    for (int i = 0; i < model.GetItemCount(); ++i) {
        const CTextItem& item = model.GetItem(i);
        for (const auto& fragment : item.m_fragments) {
            ++fragments;
            if (fragment->m_owner != &item) return "fragment of item " + std::to_string(i) + " names another owner";
            if (!referenced.count(fragment.get())) return "fragment of item " + std::to_string(i) + " is in no line";
        }
    }
    // Every item's fragment was found in a line, so a difference means that some line holds a
    // fragment no item owns.
    if (fragments != referenced.size()) return "lines reference fragments of no item";
    return {};
}

} // namespace talvorn
