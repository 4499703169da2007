#include "views/documents/ui/HtmlCtrl.h"

#include "core/util/CodePage.h"
#include "views/documents/DocumentUrl.h"
#include "views/documents/ui/FenImageHandler.h"
#include "widgets/ui/FocusInside.h"

#include <wx/html/htmlcell.h>
#include <wx/html/htmlfilt.h>
#include <wx/html/winpars.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

namespace talvorn {
namespace {

// Font sizes of the seven HTML sizes, two steps below and above the normal
// ones: zoom level n uses the seven from index n.
constexpr std::array<int, 11> kFontSizes{5, 6, 7, 8, 10, 12, 16, 22, 30, 40, 52};

wxString& FigurineFace()
{
    static wxString face = "KRArialLink";
    return face;
}

// Spans of class "Fig" hold figurines: their text takes the figurine font.
class CFigurineSpanHandler : public wxHtmlWinTagHandler {
public:
    wxString GetSupportedTags() override { return "SPAN"; }
    bool HandleTag(const wxHtmlTag& tag) override
    {
        if (tag.GetParam("CLASS") != "Fig") return false;
        const wxString face = m_WParser->GetFontFace();
        m_WParser->SetFontFace(FigurineFace());
        m_WParser->GetContainer()->InsertCell(new CFigurineFontCell(m_WParser->CreateCurrentFont()));
        ParseInner(tag);
        m_WParser->SetFontFace(face);
        m_WParser->GetContainer()->InsertCell(new wxHtmlFontCell(m_WParser->CreateCurrentFont()));
        return true;
    }
};

// Chess documents (".krhtm") and the help file (".htp") are HTML in the
// system code page, whatever their extension tells the file system's type
// guess.
class CChessDocumentFilter : public wxHtmlFilter {
public:
    bool CanRead(const wxFSFile& file) const override
    {
        wxString location = file.GetLocation().Lower();
        if (const int hash = location.Find('#'); hash != wxNOT_FOUND) location.Truncate(static_cast<size_t>(hash));
        return location.EndsWith(".krhtm") || location.EndsWith(".htp");
    }
    wxString ReadFile(const wxFSFile& file) const override
    {
        wxInputStream* stream = file.GetStream();
        if (stream == nullptr) return wxString();
        std::string bytes;
        char buffer[4096];
        while (stream->Read(buffer, sizeof buffer).LastRead() > 0)
            bytes.append(buffer, stream->LastRead());
        return wxString(CodePageToWide(bytes, kCodePageAnsi));
    }
};

} // namespace

void CHtmlCtrl::SetFigurineFace(const wxString& face) { FigurineFace() = face; }
const wxString& CHtmlCtrl::GetFigurineFace() { return FigurineFace(); }

CHtmlCtrl::CHtmlCtrl(int zoomLevel) : m_zoomLevel(std::clamp(zoomLevel, 0, 4))
{
    InstallFenImageHandler();
    static std::once_flag once;
    std::call_once(once, [] { AddFilter(new CChessDocumentFilter); });
    GetParser()->AddTagHandler(new CFigurineSpanHandler);
    OnCommand(ID_DOCUMENT_RELOAD, [this](unsigned) {
        if (!m_url.empty()) Load(wxString(m_url));
    });
    OnUpdate(ID_DOCUMENT_RELOAD, [this](CCmdUI& ui) { ui.Enable(!m_url.empty()); });
    OnCommand(ID_ZOOM_IN, [this](unsigned) {
        if (m_zoomLevel < 4) SetZoomLevel(m_zoomLevel + 1);
    });
    OnUpdate(ID_ZOOM_IN, [this](CCmdUI& ui) { ui.Enable(m_zoomLevel != 4); });
    OnCommand(ID_ZOOM_OUT, [this](unsigned) {
        if (m_zoomLevel > 0) SetZoomLevel(m_zoomLevel - 1);
    });
    OnUpdate(ID_ZOOM_OUT, [this](CCmdUI& ui) { ui.Enable(m_zoomLevel != 0); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (!m_keptAnchor.IsEmpty())
            CallAfter([this] {
                if (!m_keptAnchor.IsEmpty()) ScrollToAnchor(m_keptAnchor);
            });
    });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        event.Skip();
        m_keptAnchor.Clear();
    });
    Bind(wxEVT_KEY_DOWN, &CHtmlCtrl::OnKeyDown, this);
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
          wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM})
        Bind(type, [this](wxScrollWinEvent& event) {
            event.Skip();
            m_keptAnchor.Clear();
        });
}

bool CHtmlCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
{
    if (!wxHtmlWindow::Create(parent, id, position, size, wxHW_SCROLLBAR_AUTO | wxBORDER_SIMPLE)) return false;
    if (m_zoomLevel != 2) ApplyZoom();
    return true;
}

void CHtmlCtrl::SetZoomLevel(int level)
{
    m_zoomLevel = std::clamp(level, 0, 4);
    if (GetHandle() == nullptr) return;
    wxBusyCursor wait;
    ApplyZoom();
}

void CHtmlCtrl::ApplyZoom() { SetFonts(wxString(), wxString(), kFontSizes.data() + m_zoomLevel); }

void CHtmlCtrl::Navigate(const std::wstring& url)
{
    m_url = url;
    m_keptAnchor.Clear();
    const size_t hash = url.find(L'#');
    if (hash == std::wstring::npos || hash == 0) {
        Load(wxString(url));
        return;
    }
    Load(wxString(url.substr(0, hash)));
    const std::wstring anchor = url.substr(hash + 1);
    if (!anchor.empty() && ScrollToAnchor(wxString(anchor))) m_keptAnchor = wxString(anchor);
}

void CHtmlCtrl::Load(const wxString& location)
{
    if (m_onBeforeNavigate) m_onBeforeNavigate();
    bool loaded = false;
    {
        wxBusyCursor wait;
        loaded = LoadPage(location);
    }
    if (!loaded) {
        if (m_onNavigateFailed) m_onNavigateFailed();
        return;
    }
    std::wstring opened = GetOpenedPage().ToStdWstring();
    // One form for a file, however the page was reached.
    std::wstring path;
    if (FileUrlToPath(opened, path)) opened = PathToFileUrl(path);
    // A jump inside the page is a place of its own in the history.
    if (const wxString anchor = GetOpenedAnchor(); !anchor.empty()) opened += L"#" + anchor.ToStdWstring();
    if (m_onDocumentComplete) m_onDocumentComplete(opened);
}

int CHtmlCtrl::GetScrollPosition() const
{
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    return y;
}

void CHtmlCtrl::SetScrollPosition(int position)
{
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    Scroll(x, position);
}

std::vector<CHtmlCtrl::CLinkCells> CHtmlCtrl::FindLinks() const
{
    std::vector<CLinkCells> links;
    const wxHtmlContainerCell* root = GetInternalRepresentation();
    if (root == nullptr || root->GetFirstTerminal() == nullptr) return links;
    // The words of one link are cells of their own: a run of cells with the
    // same target is one link. Cells that take no room (font and colour
    // changes) neither start nor end a run.
    bool inLink = false;
    for (wxHtmlTerminalCellsInterator cell(root->GetFirstTerminal(), root->GetLastTerminal()); cell; ++cell) {
        if (cell->GetWidth() <= 0) continue;
        const wxHtmlLinkInfo* link = cell->GetLink();
        if (link == nullptr) {
            inLink = false;
        } else if (inLink && links.back().first->GetLink()->GetHref() == link->GetHref()) {
            links.back().last = *cell;
        } else {
            links.push_back({*cell, *cell});
            inLink = true;
        }
    }
    return links;
}

std::vector<std::wstring> CHtmlCtrl::LinkTargets() const
{
    std::vector<std::wstring> targets;
    for (const CLinkCells& link : FindLinks())
        targets.push_back(link.first->GetLink()->GetHref().ToStdWstring());
    return targets;
}

int CHtmlCtrl::GetMarkedLink() const
{
    // A click, a new page or a new zoom drops the selection that marks the link.
    return m_selection != nullptr ? m_markedLink : -1;
}

void CHtmlCtrl::MarkLink(int index)
{
    const std::vector<CLinkCells> links = FindLinks();
    delete m_selection;
    m_selection = nullptr;
    m_markedLink = -1;
    if (index >= 0 && static_cast<size_t>(index) < links.size()) {
        const CLinkCells& link = links[static_cast<size_t>(index)];
        m_markedLink = index;
        m_selection = new wxHtmlSelection();
        m_selection->Set(link.first, link.last);
        ScrollIntoView(*link.first, *link.last);
    }
    Refresh();
}

void CHtmlCtrl::ScrollIntoView(const wxHtmlCell& first, const wxHtmlCell& last)
{
    int unitX = 0, unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitY <= 0) return;
    m_keptAnchor.Clear();
    const int top = first.GetAbsPos().y;
    const int bottom = last.GetAbsPos().y + last.GetHeight();
    const int viewTop = GetScrollPosition() * unitY;
    const int height = GetClientSize().y;
    if (top < viewTop)
        Scroll(-1, top / unitY);
    else if (bottom > viewTop + height)
        Scroll(-1, std::min(top, bottom - height + unitY - 1) / unitY);
}

void CHtmlCtrl::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    if (key == WXK_TAB && (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT)) {
        const bool backward = modifiers == wxMOD_SHIFT;
        const std::vector<CLinkCells> links = FindLinks();
        const int count = static_cast<int>(links.size());
        const int marked = GetMarkedLink();
        int next = marked + (backward ? -1 : 1);
        if (marked < 0) {
            // Without a mark the walk starts where the reader is (a topic the
            // help opened at): the first link in view or after it, or going
            // back the last one in view or before it.
            int unitX = 0, unitY = 0;
            GetScrollPixelsPerUnit(&unitX, &unitY);
            const int viewTop = GetScrollPosition() * std::max(unitY, 0);
            const int viewBottom = viewTop + GetClientSize().y;
            next = backward ? count - 1 : 0;
            if (backward) {
                while (next > 0 && links[static_cast<size_t>(next)].first->GetAbsPos().y >= viewBottom)
                    --next;
            } else {
                while (next < count - 1 &&
                       links[static_cast<size_t>(next)].last->GetAbsPos().y +
                               links[static_cast<size_t>(next)].last->GetHeight() <=
                           viewTop)
                    ++next;
            }
        }
        if (next >= 0 && next < count) {
            MarkLink(next);
            return;
        }
        // Past the first or the last link the focus goes on, the mark with it.
        MarkLink(-1);
        MoveFocusAsTab(*this, backward);
        return;
    }
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && modifiers == wxMOD_NONE) {
        const std::vector<CLinkCells> links = FindLinks();
        const int marked = GetMarkedLink();
        if (marked >= 0 && marked < static_cast<int>(links.size())) {
            const wxHtmlLinkInfo link = *links[static_cast<size_t>(marked)].first->GetLink();
            MarkLink(-1);
            OnLinkClicked(link);
            return;
        }
    }
    event.Skip();
}

void CHtmlCtrl::OnLinkClicked(const wxHtmlLinkInfo& link) { TapLink(link.GetHref().ToStdWstring()); }

void CHtmlCtrl::TapLink(const std::wstring& href)
{
    m_keptAnchor.Clear();
    if (m_onHotspot && m_onHotspot(href)) return;
    // Relative links load against the page shown; reload takes the page reached.
    Load(wxString(href));
    m_url = GetOpenedPage().ToStdWstring();
}

wxHtmlOpeningStatus CHtmlCtrl::OnOpeningURL(wxHtmlURLType, const wxString& url, wxString*) const
{
    // No document reaches a server: only files, relative paths and diagrams.
    const std::wstring scheme = GetUrlScheme(url.ToStdWstring());
    return scheme.empty() || scheme == L"file" || scheme == L"fen" ? wxHTML_OPEN : wxHTML_BLOCK;
}

} // namespace talvorn
