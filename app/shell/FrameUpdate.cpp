// Help > "Update Program...": the update command's windows over the frame
// (message boxes, the wait cursor, the cancellable progress dialog) and the
// hand-over that closes the frame.

#include "app/shell/ChessFrame.h"

#include "widgets/ui/MessageBox.h"
#include "app/ProgramUpdate.h"
#include "core/util/StringTable.h"
#include "widgets/ui/ProgressDialog.h"

#include <wx/msgdlg.h>

namespace talvorn {
namespace {

class CWxUpdateHost : public IUpdateHost {
public:
    explicit CWxUpdateHost(IFrameServices& frame) : m_frame(frame) { }

    std::wstring LoadText(unsigned id) override { return m_frame.FrameString(id); }
    void ShowMessage(const std::wstring& text, UpdateMessageIcon icon) override
    {
        const long style = wxOK | (icon == UpdateMessageIcon::Information ? wxICON_INFORMATION : wxICON_EXCLAMATION);
        ShowMessageBox(wxString(text), wxString(ProgramTitle()), style, &m_frame.Window());
    }
    bool AskYesNo(const std::wstring& question) override
    {
        return ShowMessageBox(wxString(question), wxString(ProgramTitle()), wxYES_NO | wxICON_QUESTION,
                              &m_frame.Window()) == wxYES;
    }
    void RunWithProgress(const CProgressJob::Work& work) override
    {
        CProgressDialog dialog(true, &m_frame.Window(), ProgramTitle(), m_frame.ResourceChain());
        dialog.RunModal(work);
    }
    // As a posted close: the command returns first, then the frame closes
    // the usual way, storing its settings and game.
    void CloseMainWindow() override
    {
        wxWindow* frame = &m_frame.Window();
        frame->CallAfter([frame] { frame->Close(); });
    }

private:
    IFrameServices& m_frame;
};

} // namespace

bool CChessFrame::UpdateProgram()
{
    CWxUpdateHost host(*this);
    CProgramUpdate update(host, CUpdateSettings::Read(m_settings), ReadProductVersion(m_chain));
    return update.UpdateProgram();
}

void CChessFrame::BindUpdateCommand()
{
    m_commands.OnCommand(ID_UPDATE_PROGRAM, [this](unsigned) { UpdateProgram(); });
}

} // namespace talvorn
