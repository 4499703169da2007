// The frame's book pane: its sources (the frame's CBookNotifier), the
// engine whose book it shows, the game it follows and what it asks of the
// frame (the book file dialog, messages, the wait cursor, the current
// database, the frame's message target for lookups).

#include "app/shell/ChessFrame.h"

#include "app/FrameMessages.h"
#include "core/util/StringTable.h"
#include "databases/books/BookNotifier.h"
#include "databases/online/OnlineSettings.h"
#include "dialogs/ui/BookFileDialog.h"
#include "views/ui/DBSBookWin.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace talvorn {

static_assert(kBookLookupMessage == WM_FRAME_LOOKUP_POSITION, "the book list posts the frame's lookup message");

CDBSBookWin* CChessFrame::GetBookPane() const { return dynamic_cast<CDBSBookWin*>(GetPane(Pane::Book)); }

namespace {

// The frame's Book and Online Book commands switch the pane's sources.
class CBookNotifierSwitch : public IBookSourceSwitch {
public:
    explicit CBookNotifierSwitch(CBookNotifier& notifier) : m_notifier(notifier) { }
    bool IsOnlineBookCurrent() const override { return m_notifier.IsOnlineCurrent(); }
    void MakeOnlineBookCurrent(bool online) override { m_notifier.MakeCurrent(online); }

private:
    CBookNotifier& m_notifier;
};

} // namespace

bool CChessFrame::IsFocusInBookPane() const
{
    const CDBSBookWin* pane = GetBookPane();
    for (const wxWindow* window = wxWindow::FindFocus(); window != nullptr; window = window->GetParent())
        if (window == pane) return true;
    return false;
}

std::unique_ptr<IBookSourceSwitch> CChessFrame::MakeBookSourceSwitch()
{
    return std::make_unique<CBookNotifierSwitch>(*m_bookNotifier);
}

bool CChessFrame::IsOnlineBookCurrent() const { return m_bookNotifier != nullptr && m_bookNotifier->IsOnlineCurrent(); }

void CChessFrame::AttachBookPane()
{
    m_bookNotifier = std::make_unique<CBookNotifier>(COnlineSettings::FromStore(m_settings));
    CDBSBookWin* pane = GetBookPane();
    if (pane == nullptr) return;
    CBookPaneModel& model = pane->Model();
    model.m_chooseBookFile = [this](std::wstring& path) {
        return ChooseOpeningBookFile(this, path, m_settings, m_chain);
    };
    const auto showMessage = [this](const std::wstring& message) {
        wxMessageBox(wxString(message), wxString(ProgramTitle()), wxOK | wxICON_EXCLAMATION, this);
    };
    model.m_showError = showMessage;
    // Posted: the source's answer is handled first, then the box is shown.
    model.m_showSourceFailure = [this, showMessage](const std::wstring& message) {
        CallAfter([showMessage, message] { showMessage(message); });
    };
    model.m_busy = [](bool busy) {
        if (busy)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    };
    model.m_hasCurrentDatabase = [this] {
        return m_database != nullptr && m_database->GetCurrentDatabase() != nullptr;
    };
    model.List().SetLookupTarget(m_messages.GetHandle());
    pane->SetContextMenuTarget(&m_commands);
    pane->Attach(m_bookNotifier.get(), m_engineNotifier.get());
}

void CChessFrame::AttachBookGame(bool attach)
{
    if (CDBSBookWin* pane = GetBookPane())
        pane->FollowGame(attach ? m_gameNotifier.get() : nullptr, attach ? m_controller.get() : nullptr);
}

void CChessFrame::DetachBookPane()
{
    if (CDBSBookWin* pane = GetBookPane()) {
        pane->FollowGame(nullptr, nullptr);
        pane->Attach(nullptr, nullptr);
    }
}

} // namespace talvorn
