// Lays out arbitrary text items (line breaks, tabs, spaces, figurines, long
// words, pictures, the line flags) at widths from 1 to 400 and changes them
// with the control's operations. The layout must end, keep its invariants
// and equal a full layout of the same items after every change.

#include "views/TextItemInvariants.h"
#include "views/TextItemModel.h"
#include "views/testing/QuietTextItemHost.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace talvorn;

namespace {

// Characters of different widths: figurines wider, spaces narrow.
class CVaryingMeasurer : public ITextMeasurer {
public:
    // Stores the running right edge of each character in positions. Widths are 13 from 0xE000 up,
    // 3 for a space and 5 to 8 otherwise: "ab" gives 6 and 13, since 97 % 4 is 1 and 98 % 4 is 2.
    CTextMeasure Measure(std::wstring_view text, int maxWidth, std::vector<int>& positions) override
    {
        // Only grows the vector, so entries beyond the text's length may be left from an earlier,
        // longer text.
        if (positions.size() < text.size()) positions.resize(text.size());
        CTextMeasure measure;
        int x = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            x += text[i] >= 0xE000 ? 13 : text[i] == L' ' ? 3 : 5 + text[i] % 4;
            positions[i] = x;
            // Advances only from the character just before, so the fit counts an unbroken prefix:
            // "ab" at a maxWidth of 12 stops at 1.
            if (x <= maxWidth && measure.m_fit == static_cast<int>(i)) measure.m_fit = static_cast<int>(i + 1);
        }
        measure.m_size = {x, 14};
        return measure;
    }
};

class CPicture : public CTextItemImage {
public:
    explicit CPicture(CSize size) : m_size(size) { }
    CSize GetSize() const override { return m_size; }
    CSize m_size;
};

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    // Past the end it yields 0 rather than failing, so an operation cut short by the input still
    // gets all its operands.
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

// Takes a length of 0 to 47, then one byte per character: 0xF3 becomes the figurine 0xE003, and 10
// picks the line feed. If the input ends midway, the rest are "a".
std::wstring ReadText(Reader& in)
{
    static const wchar_t kAlphabet[] = L"ab cdefgh\r\n\t  xyzQRNB";
    const int length = in.Byte() % 48;
    std::wstring text;
    for (int i = 0; i < length; ++i) {
        const uint8_t c = in.Byte();
        text += c >= 0xF0 ? static_cast<wchar_t>(0xE000 + (c & 0x0F)) : kAlphabet[c % (std::size(kAlphabet) - 1)];
    }
    return text;
}

// Flattens the fragments in item order so that two layouts compare with one ==. Bottoms are left
// out; Check compares the document height separately.
std::vector<std::tuple<int, int, int, int, int>> Geometry(const CTextItemModel& model)
{
    std::vector<std::tuple<int, int, int, int, int>> out;
    for (int i = 0; i < model.GetItemCount(); ++i)
        for (const auto& f : model.GetItem(i).m_fragments)
            out.emplace_back(f->m_rect.left, f->m_rect.top, f->m_rect.right, f->m_first, f->m_count);
    return out;
}

void Check(CTextItemModel& model)
{
    if (!CheckTextItemLayout(model).empty()) std::abort();
    // Must be copied before ResetLayout, which discards the layout that grew out of the changes.
    // The model then carries on from the full layout.
    const auto incremental = Geometry(model);
    const int height = model.GetDocumentHeight();
    model.ResetLayout();
    if (Geometry(model) == incremental && model.GetDocumentHeight() == height) return;
    // Show the items and where the two layouts part before failing.
    const auto full = Geometry(model);
    std::fprintf(stderr, "width %d, document %d incremental, %d full\n", model.GetViewRect().Width(), height,
                 model.GetDocumentHeight());
    for (int i = 0; i < model.GetItemCount(); ++i) {
        const CTextItem& item = model.GetItem(i);
        std::fprintf(stderr, "item %d flags %x indent %d picture %d:", i, item.m_flags, item.m_indent, !!item.m_image);
        for (wchar_t c : item.m_text)
            std::fprintf(stderr, " %x", static_cast<unsigned>(c));
        std::fprintf(stderr, "\n");
    }
    // The counts may differ, so only the shared part is compared; if one list is a prefix of the
    // other, no fragment line is printed.
    for (size_t i = 0; i < std::min(full.size(), incremental.size()); ++i) {
        if (full[i] == incremental[i]) continue;
        const auto& [a0, a1, a2, a3, a4] = incremental[i];
        const auto& [b0, b1, b2, b3, b4] = full[i];
        std::fprintf(stderr, "fragment %zu: incremental %d,%d-%d chars %d+%d; full %d,%d-%d chars %d+%d\n", i, a0, a1,
                     a2, a3, a4, b0, b1, b2, b3, b4);
        break;
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    CVaryingMeasurer measurer;
    CQuietTextItemHost host;
    CTextItemModel model(measurer, host);
    model.SetLineGap(in.Byte() % 4);
    model.SetLeftMargin(in.Byte() % 5);
    // Width is 1 to 400 (a combined value of 399 gives 400, and 400 wraps to 1), height 50 to 305.
    model.Initialise(1 + (in.Byte() | in.Byte() << 8) % 400, 50 + in.Byte());
    int steps = 0;
    // At most 63 operations run, which bounds the cost of a full relayout after each one.
    while (in.More() && ++steps < 64) {
        const uint8_t op = in.Byte() % 8;
        const int count = model.GetItemCount();
        // Avoids a modulo by zero on an empty model; the cases that use the index test count
        // again.
        const int index = count > 0 ? in.Byte() % count : 0;
        const uint8_t flagByte = in.Byte();
        // Keeps bits 1 to 4 and 6, and moves bit 0 to 0x100: 0x03 becomes 0x102.
        const uint32_t flags = (flagByte & 0x5E) | (flagByte & 1 ? 0x100u : 0u);
        switch (op) {
        case 0:
        // The modulo is count + 1 so that an item can also be appended after the last.
        case 1: model.InsertItem(in.Byte() % (count + 1), ReadText(in), nullptr, flags, 0, in.Byte() % 8, 0, 0); break;
        case 2:
            model.InsertItem(in.Byte() % (count + 1), {},
                             std::make_shared<CPicture>(CSize{1 + in.Byte() % 120, 1 + in.Byte() % 60}), flags, 0, 0, 0,
                             0);
            break;
        case 3:
            if (count > 0) model.DeleteItem(index);
            break;
        case 4:
            if (count > 0) model.SetItemText(index, ReadText(in));
            break;
        // Up to five changes form one batch, checked only after EndUpdate. The count is read anew
        // each time because the batch itself alters it.
        case 5: {
            model.BeginUpdate();
            const int changes = in.Byte() % 6;
            for (int i = 0; i < changes; ++i) {
                const int now = model.GetItemCount();
                if (now > 0 && in.Byte() % 2)
                    model.DeleteItem(in.Byte() % now);
                else
                    model.InsertItem(in.Byte() % (now + 1), ReadText(in), nullptr, flags, 0, 0, 0, 0);
            }
            model.EndUpdate();
            break;
        }
        case 6: model.OnSize(1 + (in.Byte() | in.Byte() << 8) % 400, 1 + in.Byte()); break;
        case 7:
            if (count > 0) model.SelectItemAt(index);
            model.OnScroll(static_cast<ScrollCode>(in.Byte() % 9), in.Byte() * 40);
            break;
        }
        Check(model);
    }
    return 0;
}
