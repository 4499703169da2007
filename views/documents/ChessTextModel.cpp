/*
 * Decides what a tapped link does and keeps the viewer's history, scroll positions and stored
 * settings. Showing a document is a round trip: a method asks the view for a URL, and only the
 * completion call that comes back makes it current and puts it at the front of the history. A
 * scroll to restore therefore waits in m_pendingScroll until that call hands it out. Links are
 * sorted by scheme into those the view follows itself, those the browser opens and those passed to
 * the frame or rendered into a file.
 */
#include "views/documents/ChessTextModel.h"

#include "core/util/BinaryStream.h"
#include "core/util/CodePage.h"
#include "core/util/FileSystem.h"
#include "core/util/ParseInt.h"
#include "core/util/PathHelpers.h"
#include "core/util/StreamStrings.h"
#include "core/util/TextUtilities.h"
#include "databases/GameDatabase.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"
#include "views/documents/DocumentUrl.h"

#include <algorithm>
#include <filesystem>

namespace talvorn {
namespace {

std::filesystem::path FsPath(const std::wstring& path)
{
    return std::filesystem::path(WideToCodePage(path, kCodePageUtf8));
}

std::wstring WidePath(const std::filesystem::path& path) { return CodePageToWide(path.string(), kCodePageUtf8); }

// The same file: equal texts, or one file reached by two paths.
bool IsSameFile(const std::wstring& a, const std::wstring& b)
{
    // The cheap text comparison also settles paths that don't exist, for which equivalent()
    // reports an error and the answer would be false.
    if (NativePath(a) == NativePath(b)) return true;
    std::error_code error;
    return std::filesystem::equivalent(FsPath(NativePath(a)), FsPath(NativePath(b)), error) && !error;
}

} // namespace

std::vector<CTextHistoryEntry> ReadTextHistory(const SettingBlob& blob)
{
    std::vector<CTextHistoryEntry> history;
    // Too short for the count itself, such as an empty blob: no history.
    if (blob.size() < 4) return history;
    CMemFile stream(blob.data(), blob.size());
    // The count comes from stored bytes, so it only bounds the loop; the length checks inside
    // decide how many entries are really read.
    const uint32_t count = ReadRaw32(stream);
    try {
        for (uint32_t i = 0; i < count; ++i) {
            // A length word, its zero byte and the scroll word at least.
            if (stream.GetLength() - stream.GetPosition() < 7) break;
            CTextHistoryEntry entry;
            ReadWordLengthString(stream, entry.m_url, kCodePageUtf8);
            // The string may have used up the bytes counted on above, so the scroll's four are
            // checked again before the entry is accepted.
            if (stream.GetLength() - stream.GetPosition() < 4) break;
            entry.m_scroll = static_cast<int32_t>(ReadRaw32(stream));
            history.push_back(std::move(entry));
        }
    } catch (const CException&) {
        // Damage ends the history; the entries before it stay.
    }
    return history;
}

SettingBlob WriteTextHistory(const std::vector<CTextHistoryEntry>& history)
{
    CMemFile stream;
    WriteRaw32(stream, static_cast<uint32_t>(history.size()));
    for (const CTextHistoryEntry& entry : history) {
        WriteWordLengthString(stream, entry.m_url, kCodePageUtf8);
        // The cast keeps the bit pattern, so a negative scroll comes back unchanged through the
        // opposite cast in ReadTextHistory.
        WriteRaw32(stream, static_cast<uint32_t>(entry.m_scroll));
    }
    return stream.TakeBytes();
}

// Example: "3:12@/games/a" gives first 3, second 12 and path "/games/a"; "3:12:a" gives the same
// numbers and path "a". Numbers left out become 0, and those after the second are ignored.
bool SplitLinkObject(std::wstring_view object, CLinkTarget& target)
{
    std::vector<std::wstring> numbers;
    const size_t at = object.find(L'@');
    if (at != std::wstring_view::npos) {
        SplitIntoTokens(object.substr(0, at), L":", numbers);
        target.m_path = object.substr(at + 1);
    } else {
        SplitIntoTokens(object, L":", numbers);
        if (numbers.empty()) return false;
        target.m_path = numbers.back();
        numbers.pop_back();
    }
    if (target.m_path.empty()) return false;
    target.m_first = numbers.size() >= 1 ? ParseInt32Saturating(std::wstring_view(numbers[0])) : 0;
    target.m_second = numbers.size() >= 2 ? ParseInt32Saturating(std::wstring_view(numbers[1])) : 0;
    return true;
}

// 3 gives index 2; 1, 0 and negative numbers all give 0, so the result is never negative.
int LinkNumberToIndex(int number) { return number > 0 ? number - 1 : 0; }

CChessTextModel::CChessTextModel(IChessTextFrame& frame, IChessTextView& view, std::wstring homeUrl)
    : m_frame(frame), m_view(view), m_homeUrl(std::move(homeUrl))
{ }

void CChessTextModel::LoadSettings(const CSettingsStore& settings)
{
    // A stored zoom outside 0 to kMaxZoomLevel is pulled to the nearer end: 9 becomes 4.
    m_zoom = std::clamp(settings.GetInt(kZoomLevelKey, kDefaultZoomLevel), 0, kMaxZoomLevel);
    m_fullScreen = settings.GetInt(kTextFullScreenKey, 0) != 0;
    m_history.clear();
    if (settings.FindEntry(kTextRecentsKey) != nullptr) m_history = ReadTextHistory(settings.GetBlob(kTextRecentsKey));
}

void CChessTextModel::SaveSettings(CSettingsStore& settings, int currentScroll) const
{
    settings.SetString(kTextLastDocKey, m_current);
    settings.SetInt(kTextLastScrollKey, currentScroll);
    settings.SetInt(kTextFullScreenKey, m_fullScreen ? 1 : 0);
    const SettingBlob blob = WriteTextHistory(m_history);
    settings.SetBlob(kTextRecentsKey, blob.data(), blob.size());
    settings.SetInt(kZoomLevelKey, m_zoom);
}

void CChessTextModel::Start(const std::wstring& documentPath, const CSettingsStore& settings)
{
    if (!documentPath.empty()) {
        OpenDocument(documentPath);
        return;
    }
    const std::wstring last = settings.GetString(kTextLastDocKey);
    // A last document whose file is gone (a cleaned cache file) shows home.
    std::wstring lastPath;
    // Only a "file:" URL can count as gone; a last document of another scheme is navigated to
    // without a check.
    const bool gone = FileUrlToPath(last, lastPath) && !FileExists(lastPath);
    if (!last.empty() && !gone) {
        // Set before navigating, since the completion call takes the value and resets it.
        m_pendingScroll = settings.GetInt(kTextLastScrollKey, 0);
        Navigate(last);
    } else {
        Navigate(m_homeUrl);
    }
}

void CChessTextModel::Navigate(const std::wstring& url) { m_view.NavigateTo(url); }

// Completing the current URL again, as a reload does, leaves the history alone. Any other URL
// moves to the front and loses its older entry, so a URL appears once: with B, A stored,
// completing A gives A, B.
int CChessTextModel::OnDocumentComplete(const std::wstring& completed)
{
    const std::wstring url = completed; // may be an entry of the history
    m_busy = false;
    const int scroll = m_pendingScroll;
    // Handed out once, so that the next document doesn't open at this one's scroll.
    m_pendingScroll = 0;
    if (url != m_current) {
        m_current = url;
        std::erase_if(m_history, [&](const CTextHistoryEntry& entry) { return entry.m_url == url; });
        m_history.insert(m_history.begin(), CTextHistoryEntry{url, 0});
    }
    return scroll;
}

bool CChessTextModel::OnHotspot(const std::wstring& link, int currentScroll)
{
    if (link.empty()) return true;
    if (HandleLink(link)) return true;
    // Stored for GoBack, which reads the scroll from the entry. The front entry must be the
    // current document, or the scroll would be filed under another one.
    if (!m_history.empty() && m_history.front().m_url == m_current) m_history.front().m_scroll = currentScroll;
    return false;
}

// The order of the tests matters: "mms" and "fen" leave before any path is looked at, because
// their object is no file path, and the other program schemes share the resolving and the
// existence check below.
bool CChessTextModel::HandleLink(const std::wstring& link)
{
    const std::wstring scheme = GetUrlScheme(link);
    if (scheme.empty() || scheme == L"file") return false;
    if (scheme == L"http" || scheme == L"https") {
        m_view.OpenInBrowser(link);
        return true;
    }
    if (IsKnownUrlScheme(scheme)) return false;
    const std::wstring object = link.substr(link.find(L':') + 1);
    std::wstring path;
    if (scheme == L"mms") {
        m_view.EndViewer();
        m_frame.PlayMedia(link);
        return true;
    }
    if (scheme == L"fen") {
        m_view.EndViewer();
        m_frame.NewGameFromFen(object);
        return true;
    }
    CLinkTarget target;
    if (scheme == L"txt" || scheme == L"gm") {
        // Without a path there is nothing to open; true keeps the view from trying to navigate the
        // link.
        if (!SplitLinkObject(object, target)) return true;
    } else if (scheme == L"cms" || scheme == L"db") {
        target.m_path = object;
    } else {
        return false;
    }
    if (!ResolveLinkPath(target.m_path, path)) return false;
    // A file that is not there is named as the link writes it, and the
    // document stays open.
    if (!FileExists(path)) {
        m_view.ReportLinkProblem(L"The file " + target.m_path + L" was not found.");
        return true;
    }
    if (scheme == L"cms") {
        m_view.EndViewer();
        m_frame.PlayMedia(path);
    } else if (scheme == L"db") {
        m_view.EndViewer();
        m_frame.OpenFileLater(path);
    } else if (scheme == L"gm") {
        m_view.EndViewer();
        m_frame.LoadDatabaseGame(LinkNumberToIndex(target.m_first), target.m_second, path);
    } else {
        CGameDatabase* current = m_frame.GetCurrentDatabase();
        // The open database serves the link only if it is the very file the link names; otherwise
        // null makes the view render from the path.
        if (current != nullptr && !IsSameFile(current->GetPath(), path)) current = nullptr;
        const std::wstring file = m_view.RenderText(current, path, LinkNumberToIndex(target.m_first));
        if (!file.empty()) Navigate(PathToFileUrl(file));
    }
    return true;
}

bool CChessTextModel::ResolveLinkPath(const std::wstring& link, std::wstring& path) const
{
    const std::wstring native = NativePath(link);
    if (native.empty()) return false;
    if (native.front() == L'/') {
        path = native;
        return true;
    }
    std::wstring currentPath;
    if (!FileUrlToPath(m_current, currentPath)) return false;
    const std::filesystem::path combined = FsPath(currentPath).parent_path() / FsPath(DecodePercentEscapes(native));
    path = WidePath(combined.lexically_normal());
    return true;
}

void CChessTextModel::OpenDocument(const std::wstring& path)
{
    // A "file:" URL passes unchanged to keep its anchor; converting it as a path would encode the
    // "#".
    Navigate(GetUrlScheme(path) == L"file" ? path : PathToFileUrl(path));
}

void CChessTextModel::GoBack()
{
    if (!CanGoBack()) return;
    // Drops the document being left, which makes the previous one the front entry. m_current still
    // names the old document, so completion sees a change and sets the front entry anew with
    // scroll 0; its stored scroll has to be taken out before that.
    m_history.erase(m_history.begin());
    m_pendingScroll = m_history.front().m_scroll;
    // A copy: completing the navigation rewrites the history.
    const std::wstring url = m_history.front().m_url;
    Navigate(url);
}

void CChessTextModel::GoHome() { Navigate(m_homeUrl); }

} // namespace talvorn
