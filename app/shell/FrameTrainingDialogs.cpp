// The frame's hint and training dialogs.

#include "app/shell/FrameDialogs.h"

#include "engineplay/AIGameController.h"

namespace talvorn {

void CWxFrameDialogs::ShowHint(CAIGameController& controller, int kind)
{
    // Until the hint dialog is there the controller takes the answer itself.
    if (kind == IEngineMoveReceiver::kThreat)
        controller.GetKernel().RequestThreat(&controller);
    else
        controller.GetKernel().RequestHint(&controller);
}

int CWxFrameDialogs::SelectTrainingGame(CGameDatabase&, TrainingKind)
{
    return -1;
}

void CWxFrameDialogs::ShowTrainingStatistics() { }

} // namespace talvorn
