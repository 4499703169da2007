#pragma once
// The program's HTML view: a wxHtmlWindow that navigates to a URL with an
// optional anchor, reloads, zooms in five steps (2 normal, one HTML font-size
// step per level), draws spans of class "Fig" in the figurine font and
// "fen:" images as diagrams. Only "file:" URLs and the program's schemes
// load; nothing is fetched from a server. A tapped link is offered to the
// owner first. As in a browser the keys reach the links: Tab and Shift+Tab
// mark the next or previous link (shown selected, scrolled into view; past
// the last one the focus moves on to the next control), Return follows the
// marked link.

#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"

#include <wx/html/htmlwin.h>

#include <functional>
#include <string>
#include <vector>

namespace talvorn {

class CHtmlCtrl : public wxHtmlWindow, public CCmdTarget {
public:
    // The owner sets the zoom before it creates the window.
    explicit CHtmlCtrl(int zoomLevel = 2);

    // Creates the window and applies a zoom level other than the default.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // Loads the page part, then jumps to the anchor after "#" (a URL that
    // starts with "#" is loaded as a whole).
    void Navigate(const std::wstring& url);
    const std::wstring& GetUrl() const { return m_url; }

    int GetZoomLevel() const { return m_zoomLevel; }
    void SetZoomLevel(int level);

    // What a tap on a link does: offered to the owner, else loaded.
    void TapLink(const std::wstring& href);

    // The links of the page in reading order and the one the keys marked
    // (-1: none); MarkLink marks one (-1 clears the mark).
    std::vector<std::wstring> LinkTargets() const;
    int GetMarkedLink() const;
    void MarkLink(int index);

    // The vertical scroll position, in scroll units.
    int GetScrollPosition() const;
    void SetScrollPosition(int position);

    // Called before a page loads, then with its URL once it has loaded or
    // without one when it could not be loaded.
    std::function<void()> m_onBeforeNavigate;
    std::function<void(const std::wstring& url)> m_onDocumentComplete;
    std::function<void()> m_onNavigateFailed;
    // A tapped link; true when the owner took it and the view stays.
    std::function<bool(const std::wstring& link)> m_onHotspot;

    // The figurine font's face name for "Fig" spans.
    static void SetFigurineFace(const wxString& face);
    static const wxString& GetFigurineFace();

protected:
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType type, const wxString& url, wxString* redirect) const override;

private:
    // The word and picture cells of one link, first to last.
    struct CLinkCells {
        const wxHtmlCell* first;
        const wxHtmlCell* last;
    };
    std::vector<CLinkCells> FindLinks() const;
    void OnKeyDown(wxKeyEvent& event);
    void ScrollIntoView(const wxHtmlCell& first, const wxHtmlCell& last);
    void Load(const wxString& location);
    void ApplyZoom();

    std::wstring m_url;
    int m_zoomLevel;
    // The anchor a navigation went to, kept in view while the window takes
    // its size (the text's height changes with the width); the reader's own
    // scrolling lets it go.
    wxString m_keptAnchor;
    int m_markedLink = -1;
};

// The font cell a "Fig" span starts (found in the cell tree by tests).
class CFigurineFontCell : public wxHtmlFontCell {
public:
    explicit CFigurineFontCell(wxFont* font) : wxHtmlFontCell(font), m_face(font->GetFaceName()) { }
    const wxString& GetFace() const { return m_face; }

private:
    wxString m_face;
};

} // namespace talvorn
