#pragma once
// The chess document viewer without its window: the history of documents
// with their scroll positions, its settings, the start document, the busy
// state and the scroll to restore, the viewer's commands, and what a tapped
// link does. Links of the program's schemes are handed to the main frame
// through IChessTextFrame; the window behind IChessTextView navigates.

#include "core/util/SettingsStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

class CGameDatabase;

inline constexpr wchar_t kZoomLevelKey[] = L"HtmlCtrl:ZoomLevel";
inline constexpr wchar_t kTextFullScreenKey[] = L"ChessTextDialog:FullScreen";
inline constexpr wchar_t kTextRecentsKey[] = L"ChessTextDialog:Recents";
inline constexpr wchar_t kTextLastDocKey[] = L"ChessTextDialog:LastDoc";
inline constexpr wchar_t kTextLastScrollKey[] = L"ChessTextDialog:LastScroll";
inline constexpr int kDefaultZoomLevel = 2;
inline constexpr int kMaxZoomLevel = 4;

// What the viewer asks of the main frame.
class IChessTextFrame {
public:
    virtual ~IChessTextFrame() = default;
    // An "mms" link as it stands, or the path of a "cms" link.
    virtual void PlayMedia(const std::wstring& media) = 0;
    virtual void NewGameFromFen(const std::wstring& fen) = 0;
    // Opens the file once the viewer has closed (posted).
    virtual void OpenFileLater(const std::wstring& path) = 0;
    // The frame's current database, or null.
    virtual CGameDatabase* GetCurrentDatabase() = 0;
    virtual void LoadDatabaseGame(int gameNumber, int ply, const std::wstring& path) = 0;
};

// What the model asks of its window.
class IChessTextView {
public:
    virtual ~IChessTextView() = default;
    virtual void NavigateTo(const std::wstring& url) = 0;
    // Ends the modal viewer (OK).
    virtual void EndViewer() = 0;
    // Opens an internet address in the desktop's browser.
    virtual void OpenInBrowser(const std::wstring& url) = 0;
    // The rendered file of a record (a text, or a game as its moves): from
    // the database when given, else from the database at the path; empty
    // when it can't be rendered (the view has said why).
    virtual std::wstring RenderText(CGameDatabase* database, const std::wstring& path, int textIndex) = 0;
    // Tells the user why a link does nothing; the viewer stays open.
    virtual void ReportLinkProblem(const std::wstring& text) = 0;
};

struct CTextHistoryEntry {
    std::wstring m_url;
    int32_t m_scroll = 0;
    friend bool operator==(const CTextHistoryEntry&, const CTextHistoryEntry&) = default;
};

// u32 count, then per entry its URL as a word-length UTF-8 string and its
// u32 scroll position. Reading stops at the first entry the bytes cut short.
std::vector<CTextHistoryEntry> ReadTextHistory(const SettingBlob& blob);
SettingBlob WriteTextHistory(const std::vector<CTextHistoryEntry>& history);

// The numbers and the path of a link's object part: the numbers, separated
// by ":", come before the first "@" and the path is all after it (paths may
// hold ":" and "@"). Without "@" the tokens between ":" count, the last one
// the path. False when there is no path.
struct CLinkTarget {
    int m_first = 0;  // record or game number as written, counted from 1
    int m_second = 0; // ply
    std::wstring m_path;
};
bool SplitLinkObject(std::wstring_view object, CLinkTarget& target);
// The database index of a record or game number as links and the games list
// write it (from 1); a missing number or 0 means the first.
int LinkNumberToIndex(int number);

class CChessTextModel {
public:
    CChessTextModel(IChessTextFrame& frame, IChessTextView& view, std::wstring homeUrl);

    // Zoom, full screen and history from the settings.
    void LoadSettings(const CSettingsStore& settings);
    // The current document, its scroll, full screen, the history and zoom.
    void SaveSettings(CSettingsStore& settings, int currentScroll) const;

    // The document given (a path, or a "file:" URL with an anchor), else the
    // last one with its scroll, else home.
    void Start(const std::wstring& documentPath, const CSettingsStore& settings);

    void OnBeforeNavigate() { m_busy = true; }
    // Returns the scroll position to apply now, or 0 for none.
    int OnDocumentComplete(const std::wstring& url);
    // A tapped link; true when the view must not navigate it.
    bool OnHotspot(const std::wstring& link, int currentScroll);
    // Takes the link of a scheme of the program (or an internet address);
    // false for those the view navigates itself.
    bool HandleLink(const std::wstring& link);
    // A link's path as a file path: "\" mapped to "/"; a path starting with a
    // separator stands as it is, others are taken relative to the current
    // "file:" document. False when neither applies.
    bool ResolveLinkPath(const std::wstring& link, std::wstring& path) const;

    // Commands. A path, or a "file:" URL that may carry an anchor (a help
    // topic).
    void OpenDocument(const std::wstring& path);
    bool CanGoBack() const { return m_history.size() > 1; }
    void GoBack();
    bool CanStop() const { return m_busy; }
    void Stop() { m_busy = false; }
    bool CanGoHome() const { return m_current != m_homeUrl; }
    void GoHome();
    void ToggleFullScreen() { m_fullScreen = !m_fullScreen; }
    // Reload: return to the scroll position shown now.
    void BeforeReload(int currentScroll) { m_pendingScroll = currentScroll; }

    bool IsBusy() const { return m_busy; }
    bool IsFullScreen() const { return m_fullScreen; }
    int GetZoom() const { return m_zoom; }
    void SetZoom(int zoom) { m_zoom = zoom; }
    int GetPendingScroll() const { return m_pendingScroll; }
    const std::wstring& GetCurrent() const { return m_current; }
    const std::wstring& GetHomeUrl() const { return m_homeUrl; }
    const std::vector<CTextHistoryEntry>& GetHistory() const { return m_history; }

private:
    void Navigate(const std::wstring& url);

    IChessTextFrame& m_frame;
    IChessTextView& m_view;
    std::wstring m_homeUrl;
    int m_zoom = kDefaultZoomLevel;
    bool m_busy = false;
    int m_pendingScroll = 0;
    bool m_fullScreen = false;
    std::vector<CTextHistoryEntry> m_history;
    std::wstring m_current;
};

} // namespace talvorn
