// The frame's hint and training dialogs.

#include "app/shell/FrameDialogs.h"

#include "core/util/Date.h"
#include "dialogs/ui/HintDialog.h"
#include "dialogs/ui/SelectTrainingDialog.h"
#include "dialogs/ui/TrainingStatisticsDialog.h"
#include "engineplay/TrainingStats.h"

namespace talvorn {

void CWxFrameDialogs::ShowHint(CAIGameController& controller, int kind)
{
    RunHintDialog(m_parent, controller, kind, m_chain);
}

std::optional<int> CWxFrameDialogs::SelectTrainingGame(CGameDatabase& database, TrainingKind kind)
{
    // The flag is true for openings, so every other kind is treated as an endgame, here and in the
    // settings name below.
    CSelectTrainingDialog dialog(m_parent, &database, kind == TrainingKind::Opening, m_chain);
    // Two names, so that the opening and the endgame dialog each keep their own size.
    dialog.KeepSize(m_settings, kind == TrainingKind::Opening ? L"OpeningTraining" : L"EndgameTraining");
    return dialog.Ask();
}

void CWxFrameDialogs::ShowTrainingStatistics()
{
    CDateRecord today;
    // Filled in before the dialog is built, which takes the date in its constructor.
    GetToday(today);
    CTrainingStatisticsDialog dialog(m_parent, GetTrainingStatsPath(), today, m_chain);
    dialog.ShowModal();
}

} // namespace talvorn
