// The frame's help: the help file of the program folder in the document
// viewer, at the topic the asking window names.

#include "app/shell/ChessFrame.h"

#include "widgets/ui/MessageBox.h"
#include "app/HelpTopic.h"
#include "core/util/StringTable.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"
#include "views/documents/DocumentUrl.h"
#include "dialogs/ui/ChessTextDialog.h"

#include <wx/msgdlg.h>

#include <fstream>
#include <iterator>

namespace talvorn {

void CChessFrame::ShowHelp(const wchar_t* topic, wxWindow* over)
{
    const std::wstring file = HelpFilePath();
    std::ifstream in(WideToUtf8(file), std::ios::binary);
    if (!in.is_open()) {
        // The desktop's viewer cannot do better without the file.
        ShowMessageBox(wxString(L"The help cannot be shown: the help file " + std::wstring(kHelpFileName) +
                                L" is missing from the program folder (" + GetProgramFolder() + L")."),
                       wxString(ProgramTitle()), wxOK | wxICON_EXCLAMATION, over != nullptr ? over : this);
        return;
    }
    const std::string html(std::istreambuf_iterator<char>(in), {});
    const std::wstring url = PathToFileUrl(file) + L"#" + ChooseHelpTopic(ReadHelpTopics(html), topic);
    // Asked from the viewer itself: it goes to the topic.
    if (m_textDialog != nullptr) {
        m_textDialog->Model().OpenDocument(url);
        return;
    }
    ShowTextDocument(url, over, true);
}

} // namespace talvorn
