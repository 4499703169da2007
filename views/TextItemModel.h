#pragma once
// The window-free part of the text item control: it keeps the items, lays
// them out in lines like running text, keeps the selection and the scroll
// position, and hit-tests taps. The window measures text, draws into its
// back buffer, shows the scroll bar and delivers posted scrolls through
// ITextItemHost; a derived class (the notation) reacts to taps through the
// virtual hooks.

#include "views/TextItems.h"

#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

// What measuring a text gives, as the figurine text measure does: how many
// characters fit into the width, the extent of the whole text, and in
// `positions` the x after each character from the text's start.
struct CTextMeasure {
    CSize m_size;
    int m_fit = 0;
};

class ITextMeasurer {
public:
    virtual CTextMeasure Measure(std::wstring_view text, int maxWidth, std::vector<int>& positions) = 0;

protected:
    ~ITextMeasurer() = default;
};

// The scroll codes of the vertical bar.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

class ITextItemHost {
public:
    // Fills the document rectangle (already inside the view) in the back
    // buffer and draws the fragments that meet it.
    virtual void DrawArea(const CRect& documentRect) = 0;
    // Marks the document rectangle for painting from the back buffer.
    virtual void InvalidateArea(const CRect& documentRect) = 0;
    // Moves the back buffer's contents up by delta pixels (down when negative).
    virtual void ScrollBuffer(int delta) = 0;
    virtual void RecreateBuffer() = 0;
    virtual void SetScrollInfo(int maximum, int page, int position) = 0;
    virtual int GetScrollPos() const = 0;
    // Runs OnScroll(code, position) later, after the current event.
    virtual void PostScroll(ScrollCode code, int position) = 0;

protected:
    ~ITextItemHost() = default;
};

class CTextItemModel {
public:
    CTextItemModel(ITextMeasurer& measurer, ITextItemHost& host);
    virtual ~CTextItemModel();
    CTextItemModel(const CTextItemModel&) = delete;
    CTextItemModel& operator=(const CTextItemModel&) = delete;

    // Layout values set by the owner before the first layout.
    void SetLineGap(int gap) { m_lineGap = gap; }
    void SetLeftMargin(int margin) { m_leftMargin = margin; }
    // Items on one line are set apart by the width of a space of the
    // measurer's font, not by the left margin (text that reads as words).
    void SetSpaceBetweenItems(bool space) { m_spaceBetweenItems = space; }
    // A strip along the right edge that text keeps clear of (a button lying
    // over the view's corner); lays the items out again when it changes.
    void SetRightInset(int inset);
    int GetRightInset() const { return m_rightInset; }
    int GetLineGap() const { return m_lineGap; }
    int GetLeftMargin() const { return m_leftMargin; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }

    // Items. Indexes out of range raise CInvalidArgException.
    // Appends an inert text item on a line of its own (flags 0x6, user word 1
    // = 0, whatever is given).
    void AppendItem(const std::wstring& text, uint32_t flags, uint32_t colour, int indent, uintptr_t user1,
                    uintptr_t user2);
    void InsertItem(int index, const std::wstring& text, std::shared_ptr<const CTextItemImage> image, uint32_t flags,
                    uint32_t colour, int indent, uintptr_t user1, uintptr_t user2);
    void DeleteItem(int index);
    void DeleteItems(int first, int count);
    void SetItemText(int index, const std::wstring& text);
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_lockCount > 0; }

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const CTextItem& GetItem(int index) const;
    int FindItem(const CTextItem* item) const;
    const std::vector<std::unique_ptr<CTextLine>>& GetLines() const { return m_lines; }

    // Selection.
    void SelectItem(const CTextItem* item);
    void SelectItemAt(int index);
    const CTextItem* GetSelectedItem() const { return m_selected; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    void EnsureVisible(const CTextItem* item);
    void RedrawItem(const CTextItem* item);

    // Layout and geometry.
    enum class LineSearch { Previous = -1, Exact = 0, Next = 1 };
    int FindLine(int y, LineSearch mode) const;
    const CTextFragment* HitTest(CPoint documentPoint) const;
    void ResetLayout();
    const CRect& GetViewRect() const { return m_view; }
    const CRect& GetDocumentRect() const { return m_document; }
    int GetDocumentHeight() const { return m_document.bottom; }
    // The part of the rectangle inside the view (empty when none) and the
    // fragments to draw there, line by line.
    CRect VisibleFragments(const CRect& documentRect, std::vector<const CTextFragment*>& out) const;

    // Events of the window.
    void Initialise(int width, int height);
    void OnSize(int width, int height);
    void OnScroll(ScrollCode code, int position);
    // A tap at a client point; true when the window should take the focus
    // and do its default processing.
    bool OnTap(CPoint clientPoint);
    void OnDoubleTap(CPoint clientPoint);

protected:
    // Hooks of the derived class.
    virtual bool CanSelectItem(uintptr_t /*user1*/, uintptr_t /*user2*/) { return true; }
    virtual void OnSelChanged() { }
    virtual void OnItemDblClk(int /*index*/, const CTextItem& /*item*/) { }

private:
    struct Pen {
        int x = 0;
        int y = 0;
        int line = 0;
        int count = 0; // fragments on the current line
    };

    void CheckIndex(int index, int limit) const;
    void RemoveFragmentsFromLines(CTextItem& item);
    void ItemsChanged(int first, const CRect& oldArea);
    void WidenDirty(int index);

    // Lays out from item `first` on; returns the area that changed.
    CRect Relayout(int first, int mustReach);
    void LayoutText(CTextItem& item, Pen& pen);
    // Whether the word at `pos` of the text fits a line of its own.
    bool FitsALine(const CTextItem& item, const std::wstring& text, int pos);
    void LayoutImage(CTextItem& item, Pen& pen);
    void NewLine(Pen& pen, const CTextItem* item);
    CTextLine& GetLine(int index);
    CTextFragment& GetFragment(CTextItem& item, int index);
    void PlaceFragment(CTextItem& item, int index, Pen& pen, int first, int count, CSize size);
    bool LineHasFragments(const Pen& pen) const;
    int RightLimit() const { return m_view.Width() - m_leftMargin - m_rightInset; }
    void SetDocumentHeight(int height);

    void Repaint(const CRect& documentRect);
    void ScrollBy(int delta);
    void UpdateScrollBar();
    void ScrollTo(int position);

    ITextMeasurer& m_measurer;
    ITextItemHost& m_host;
    std::vector<std::unique_ptr<CTextItem>> m_items;
    std::vector<std::unique_ptr<CTextLine>> m_lines;
    CRect m_document;
    CRect m_view;
    int m_lineGap = 0;
    int m_leftMargin = 0;
    bool m_spaceBetweenItems = false;
    int m_rightInset = 0;
    int m_itemGap = 0;
    bool m_readOnly = false;
    int m_lockCount = 0;
    int m_dirtyFirst = INT_MAX;
    int m_dirtyLast = INT_MIN;
    CRect m_dirtyRect;
    const CTextItem* m_selected = nullptr;
    int m_selectedIndex = -1;
    std::vector<int> m_positions;
    // Grows whenever items are deleted, so a tap can tell that its hook
    // rebuilt the items under it.
    uint64_t m_generation = 0;
};

} // namespace talvorn
