#include "dialogs/ui/ChessTextDialog.h"

#include "widgets/ui/MessageBox.h"
#include "core/util/ProgramFiles.h"
#include "core/util/StringTable.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "platform/CommandTable.h"
#include "platform/ui/CommandIds.h"
#include "views/board/ui/BmpManager.h"
#include "views/documents/DocumentUrl.h"
#include "views/documents/ui/FenImageHandler.h"
#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/ImageToolBar.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace talvorn {
CChessTextDialog::CChessTextDialog(wxWindow* parent, IChessTextFrame& frame, CBmpManager& pictures,
                                   CSettingsStore& settings, std::wstring document, CChessTextOptions options,
                                   const CResourceChain& chain)
    : CHeaderDialog(parent, kChessTextDialogId, L"CHESS_TEXT_DIALOG", chain), m_pictures(pictures),
      m_settings(settings), m_document(std::move(document)), m_options(std::move(options)),
      m_cache(settings, GetHtmlCacheFolder()),
      m_model(frame, *this, PathToFileUrl(GetProgramFolderFile(L"HTML\\default.krhtm")))
{
    ShowOkButton(false);
    // The document view scrolls itself.
    KeepControlsOnDialog();
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
    if (!m_options.openInBrowser)
        m_options.openInBrowser = [this](const std::wstring& url) {
            // The toolkit's own report names an error number; the reader is
            // told what failed and given the address to open elsewhere.
            bool opened = false;
            {
                wxLogNull quiet;
                opened = wxLaunchDefaultBrowser(wxString(url));
            }
            if (!opened) ReportLinkProblem(L"No web browser could be started to open this address:\n" + url);
        };
    CFenImageHandler::SetDrawer([this](const std::wstring& source) { return DrawFenImage(m_pictures, source); });
    BindModelCommands();
    Bind(wxEVT_SIZE, &CChessTextDialog::OnSize, this);
}

CChessTextDialog::~CChessTextDialog()
{
    SaveSettings();
    CFenImageHandler::SetDrawer({});
}

void CChessTextDialog::BindModelCommands()
{
    OnCommand(IDOK, [this](unsigned) { CloseViewer(wxID_OK); });
    OnCommand(ID_DOCUMENT_OPEN, [this](unsigned) {
        // The file dialog of Open (306).
        const std::wstring filter = LoadResourceString(kDocumentFilterString);
        CFileDialogEx dialog(L"LoadTextDialog", false, filter, this, m_settings, m_chain);
        if (dialog.DoModal() != wxID_OK) return;
        const std::wstring path = dialog.GetPathName();
        if (!path.empty()) m_model.OpenDocument(path);
    });
    OnCommand(ID_DOCUMENT_BACK, [this](unsigned) { m_model.GoBack(); });
    OnUpdate(ID_DOCUMENT_BACK, [this](CCmdUI& ui) { ui.Enable(m_model.CanGoBack()); });
    // Pages load at once here: there is never a load to stop.
    OnCommand(ID_DOCUMENT_STOP, [this](unsigned) { m_model.Stop(); });
    OnUpdate(ID_DOCUMENT_STOP, [this](CCmdUI& ui) { ui.Enable(m_model.CanStop()); });
    OnCommand(ID_DOCUMENT_HOME, [this](unsigned) { m_model.GoHome(); });
    OnUpdate(ID_DOCUMENT_HOME, [this](CCmdUI& ui) { ui.Enable(m_model.CanGoHome()); });
    OnCommand(ID_DOCUMENT_FULLSCREEN, [this](unsigned) {
        m_model.ToggleFullScreen();
        ApplyFullScreen();
    });
    OnUpdate(ID_DOCUMENT_FULLSCREEN, [this](CCmdUI& ui) { ui.SetCheck(m_model.IsFullScreen() ? 1 : 0); });
}

bool CChessTextDialog::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    // Reload comes back to where the reader was.
    if (id == ID_DOCUMENT_RELOAD && code == CN_COMMAND && !probe && m_view != nullptr)
        m_model.BeforeReload(m_view->GetScrollPosition());
    // The view's own commands (reload, zoom) first, as its owner's toolbar
    // and menu reach it.
    if (m_view != nullptr && m_view->OnCmdMsg(id, code, ui, probe)) return true;
    return CHeaderDialog::OnCmdMsg(id, code, ui, probe);
}

bool CChessTextDialog::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    if (wxWindow* parent = GetParent()) SetSize(parent->GetRect());
    // The toolkit enlarges the window to its least size when it shows it.
    m_placeTries = 3;
    m_model.LoadSettings(m_settings);
    m_view = new CHtmlCtrl(m_model.GetZoom());
    m_view->Create(this, kChessTextViewId, wxPoint(0, 0), GetClientSize());
    m_view->m_onBeforeNavigate = [this] { m_model.OnBeforeNavigate(); };
    m_view->m_onNavigateFailed = [this] { m_model.Stop(); };
    m_view->m_onDocumentComplete = [this](const std::wstring& url) {
        if (const int scroll = m_model.OnDocumentComplete(url); scroll != 0) m_view->SetScrollPosition(scroll);
        if (m_model.IsFullScreen() && !IsFullScreen()) ShowFullScreen(true);
    };
    m_view->m_onHotspot = [this](const std::wstring& link) {
        return m_model.OnHotspot(link, m_view->GetScrollPosition());
    };
    m_view->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        wxPoint at = event.GetPosition();
        if (at == wxDefaultPosition) at = m_view->GetScreenPosition();
        ShowContextMenu(*this, *this, kChessTextMenuId, at.x, at.y, m_chain);
    });
    // The view has the keys first; Tab goes on from its last link to Back,
    // Home and the other buttons.
    CImageToolBar& toolbar = CreateToolBar(kChessTextToolBarId, kChessTextToolBarImages);
    toolbar.TakeKeys();
    toolbar.MoveAfterInTabOrder(m_view);
    m_view->SetFocus();
    PlaceChildren();
    if (m_model.IsFullScreen()) ApplyFullScreen();
    m_model.Start(m_document, m_settings);
    return true;
}

void CChessTextDialog::NavigateTo(const std::wstring& url)
{
    if (m_view != nullptr) m_view->Navigate(url);
}

void CChessTextDialog::EndViewer() { CloseViewer(wxID_OK); }

void CChessTextDialog::OnCancel() { CloseViewer(wxID_CANCEL); }

void CChessTextDialog::CloseViewer(int returnCode)
{
    SaveSettings();
    if (IsModal()) {
        EndModal(returnCode);
    } else {
        SetReturnCode(returnCode);
        Hide();
    }
}

void CChessTextDialog::SaveSettings()
{
    if (m_view == nullptr || m_saved) return;
    m_saved = true;
    m_model.SetZoom(m_view->GetZoomLevel());
    if (m_options.rememberDocuments) {
        m_model.SaveSettings(m_settings, m_view->GetScrollPosition());
    } else {
        // The help leaves the reader's last document and history as they were.
        m_settings.SetInt(kZoomLevelKey, m_model.GetZoom());
        m_settings.SetInt(kTextFullScreenKey, m_model.IsFullScreen() ? 1 : 0);
    }
    if (IsFullScreen()) ShowFullScreen(false);
}

void CChessTextDialog::ReportLinkProblem(const std::wstring& text)
{
    ShowMessageBox(wxString(text), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
}

void CChessTextDialog::OpenInBrowser(const std::wstring& url) { m_options.openInBrowser(url); }

std::wstring CChessTextDialog::RenderText(CGameDatabase* database, const std::wstring& path, int textIndex)
{
    wxBusyCursor wait;
    try {
        if (database != nullptr) return m_cache.GetHtmlCacheFile(*database, textIndex);
        return m_cache.GetHtmlCacheFileForPath(path, m_options.openContext, textIndex);
    } catch (const CException& failure) {
        ReportLinkProblem(failure.GetMessageText().empty() ? Utf8ToWide(failure.what()) : failure.GetMessageText());
    } catch (const std::exception& failure) {
        ReportLinkProblem(Utf8ToWide(failure.what()));
    }
    return {};
}

void CChessTextDialog::ApplyFullScreen()
{
    const bool on = m_model.IsFullScreen();
    if (on == IsFullScreen()) return;
    // The viewer covers the screen, bars and all; leaving, it fits the frame again.
    if (on) {
        m_windowedPosition = GetPosition();
        m_windowedClient = GetClientSize();
        m_restoreTries = 0;
        m_fitTries = 3;
        // A window manager covers the screen on this request
        // (_NET_WM_STATE_FULLSCREEN); without one the window covers it by
        // its size.
        ShowFullScreen(true, wxFULLSCREEN_ALL);
        FitToScreen();
        return;
    }
    ShowFullScreen(false);
    // The size before full screen (the frame's when the viewer started in
    // it). The window manager answers the end of full screen later, with a
    // size of its own or none: the size events until the window has this
    // size put it back (a few times at most, should the manager insist).
    // The client size is restored, not the outer one: the manager's frame
    // is not known while the window is in full screen.
    if (m_windowedClient.x <= 0 || m_windowedClient.y <= 0) {
        if (GetParent() == nullptr) return;
        m_windowedPosition = GetParent()->GetPosition();
        m_windowedClient = GetParent()->GetClientSize();
    }
    m_restoreTries = 3;
    RestoreWindowedPlace();
}

void CChessTextDialog::RestoreWindowedPlace()
{
    SetClientSize(m_windowedClient);
    Move(m_windowedPosition);
}

void CChessTextDialog::KeepOnScreen()
{
    // Over a small window (the help over a dialog) the viewer is larger
    // than its owner and could reach past the screen's edge.
    const int display = wxDisplay::GetFromWindow(GetParent() != nullptr ? GetParent() : this);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    if (area.IsEmpty()) return;
    wxRect rect = GetRect();
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
    if (rect != GetRect()) SetSize(rect);
}

void CChessTextDialog::FitToScreen()
{
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
    if (!screen.IsEmpty() && GetRect() != screen) SetSize(screen);
    // Without a window manager nothing lifts the window over the frame.
    Raise();
}

void CChessTextDialog::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // In full screen a window that does not cover the screen is fitted
    // again (a few times at most, should a window manager insist).
    if (m_placeTries > 0 && !IsFullScreen()) {
        --m_placeTries;
        CallAfter([this] {
            if (!IsFullScreen()) KeepOnScreen();
        });
    }
    if (m_model.IsFullScreen() && IsFullScreen() && m_fitTries > 0) {
        --m_fitTries;
        CallAfter([this] {
            if (m_model.IsFullScreen() && IsFullScreen()) FitToScreen();
        });
    }
    if (m_restoreTries > 0 && !IsFullScreen()) {
        if (GetClientSize() == m_windowedClient && GetPosition() == m_windowedPosition) {
            m_restoreTries = 0;
        } else {
            --m_restoreTries;
            CallAfter([this] {
                if (!IsFullScreen()) RestoreWindowedPlace();
            });
        }
    }
    PlaceChildren();
}

void CChessTextDialog::PlaceChildren()
{
    if (m_view == nullptr) return;
    const wxSize client = GetClientSize();
    int top = 0;
    if (CImageToolBar* toolbar = GetToolBar()) {
        top = toolbar->GetSize().y;
        toolbar->SetSize(0, 0, client.x, top);
    }
    m_view->SetSize(0, top, client.x, std::max(0, client.y - top));
}

} // namespace talvorn
