#include "app/shell/FrameDialogs.h"

#include "dialogs/ui/AboutDialog.h"
#include "dialogs/ui/GameDataSheet.h"
#include "dialogs/ui/SettingsSheet.h"
#include "core/util/StringTable.h"
#include "widgets/ui/CloseQuestionDialog.h"

namespace talvorn {

std::optional<CGameHeader> CWxFrameDialogs::EditGameData(const CGameHeader& header)
{
    return CGameDataSheet(m_parent, m_settings, header, m_chain).Ask();
}

void CWxFrameDialogs::ShowAbout(const CAboutInfo& info) { CAboutDialog(m_parent, info, m_chain).ShowModal(); }

bool CWxFrameDialogs::RunOptions(CSettingsStore& program, CBmpManager& manager)
{
    std::optional<CSettingsStore> working = CSettingsSheet(m_parent, m_registry, program, manager, {}, m_chain).Ask();
    if (!working) return false;
    program = std::move(*working);
    return true;
}

bool CWxFrameDialogs::CloseDespiteUnwrittenFiles(const std::vector<CUnwrittenFile>& files)
{
    // Going back is the default: Enter, Escape and the close box keep the
    // program and the game on the board.
    return CCloseQuestionDialog(m_parent, ProgramTitle(), UnwrittenFilesQuestion(files), kGoBackButton,
                                kCloseAnywayButton)
        .Ask()
        .has_value();
}

} // namespace talvorn
