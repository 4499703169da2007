// The frame's book pane as the book commands and the keys see it: its
// sources (the frame's CBookNotifier) and whether it has the focus.

#include "app/shell/ChessFrame.h"

#include "databases/books/BookNotifier.h"
#include "views/ui/DBSBookWin.h"

namespace talvorn {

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
    const CDBSBookWin* pane = PaneAs<CDBSBookWin>(Pane::Book);
    for (const wxWindow* window = wxWindow::FindFocus(); window != nullptr; window = window->GetParent())
        if (window == pane) return true;
    return false;
}

std::unique_ptr<IBookSourceSwitch> CChessFrame::MakeBookSourceSwitch()
{
    return std::make_unique<CBookNotifierSwitch>(*m_bookNotifier);
}

bool CChessFrame::IsOnlineBookCurrent() const { return m_bookNotifier != nullptr && m_bookNotifier->IsOnlineCurrent(); }

} // namespace talvorn
