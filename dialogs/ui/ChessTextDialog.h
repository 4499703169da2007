#pragma once
// The chess document viewer (dialog 296): the HTML view (control 297) under
// toolbar 305, the history with Back, Home, Open and full screen, and links
// of the program's schemes handed to the main frame. The logic is
// CChessTextModel; this class binds it to the view and the settings.

#include "databases/FormatFactory.h"
#include "views/documents/ChessTextModel.h"
#include "views/documents/HtmlCache.h"
#include "views/documents/ui/HtmlCtrl.h"
#include "widgets/ui/HeaderDialog.h"

#include <functional>
#include <memory>
#include <string>

namespace talvorn {

class CBmpManager;

inline constexpr uint32_t kChessTextDialogId = 296;
inline constexpr int kChessTextViewId = 297;
inline constexpr uint32_t kChessTextToolBarId = 305;
inline constexpr uint32_t kChessTextToolBarImages = 448;
inline constexpr uint32_t kChessTextMenuId = 170;
inline constexpr uint32_t kDocumentFilterString = 354;

// How the viewer is opened, besides its document.
struct CChessTextOptions {
    // The context of databases it opens for a "txt:" link.
    CDatabaseOpenContext openContext;
    // False for the help: the last document and the history stay the
    // reader's (zoom and full screen are kept either way).
    bool rememberDocuments = true;
    // Where internet addresses go; empty: the default browser.
    std::function<void(const std::wstring& url)> openInBrowser;
};

class CChessTextDialog : public CHeaderDialog, private IChessTextView {
public:
    // document: a file to show, or a "file:" URL with an anchor (empty: the
    // last document, else home).
    CChessTextDialog(wxWindow* parent, IChessTextFrame& frame, CBmpManager& pictures, CSettingsStore& settings,
                     std::wstring document, CChessTextOptions options = {},
                     const CResourceChain& chain = CResourceChain::Program());
    ~CChessTextDialog() override;

    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override;

    CHtmlCtrl* GetView() const { return m_view; }
    CChessTextModel& Model() { return m_model; }
    // Saves the viewer's settings and ends it (Close, OK, a link to the frame).
    void CloseViewer(int returnCode);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    // IChessTextView
    void NavigateTo(const std::wstring& url) override;
    void EndViewer() override;
    void OpenInBrowser(const std::wstring& url) override;
    std::wstring RenderText(CGameDatabase* database, const std::wstring& path, int textIndex) override;
    void ReportLinkProblem(const std::wstring& text) override;

    void BindModelCommands();
    void ApplyFullScreen();
    void FitToScreen();
    void KeepOnScreen();
    void RestoreWindowedPlace();
    void OnSize(wxSizeEvent& event);
    void PlaceChildren();
    void SaveSettings();

    CBmpManager& m_pictures;
    CSettingsStore& m_settings;
    std::wstring m_document;
    CChessTextOptions m_options;
    CHtmlCache m_cache;
    CChessTextModel m_model;
    CHtmlCtrl* m_view = nullptr;
    bool m_saved = false;
    // Where the window was before full screen (its position and its client
    // size, which mean the same with the window manager's frame or without
    // one), and how often a size event may still put it back there.
    wxPoint m_windowedPosition;
    wxSize m_windowedClient;
    int m_restoreTries = 0;
    // How often a size event after the start may still move the window onto the screen.
    int m_placeTries = 0;
    // How often a size event in full screen may still fit the window to the screen.
    int m_fitTries = 0;
};

} // namespace talvorn
