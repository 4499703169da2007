#pragma once
// The dialogs the frame's own commands open, behind one interface so tests
// can script them: "Game Data..." on the current game's header, "About", the
// options sheet, the hint, the training choice, the training statistics and
// the question before closing with files that could not be written.

#include "app/UnwrittenFiles.h"
#include "dialogs/AboutTexts.h"
#include "core/chess/GameHeader.h"
#include "core/util/SettingsStore.h"

#include <optional>
#include <vector>

namespace talvorn {

class CAIGameController;
class CBmpManager;
class CGameDatabase;
class CRegistry;

// What the training choice offers: the moves of an opening's main line, or
// endgame positions.
enum class TrainingKind { Opening, Endgame };

class IFrameDialogs {
public:
    virtual ~IFrameDialogs() = default;

    // Edits a copy of the header; the edited header when confirmed.
    virtual std::optional<CGameHeader> EditGameData(const CGameHeader& header) = 0;
    virtual void ShowAbout(const CAboutInfo& info) = 0;
    // The options sheet over a working copy of `program`. On OK the working
    // settings replace `program` and the answer is true; the board colours
    // the sheet changed stay in `manager` either way.
    virtual bool RunOptions(CSettingsStore& program, CBmpManager& manager) = 0;
    // Give Hint (IEngineMoveReceiver::kHint) or Show Threat (kThreat): the
    // kernel of `controller` is asked; its answer goes to the controller,
    // which marks the move on the board.
    virtual void ShowHint(CAIGameController& controller, int kind) = 0;
    // The user chooses a game of `database` to train on; its number, none
    // when cancelled.
    virtual std::optional<int> SelectTrainingGame(CGameDatabase& database, TrainingKind kind) = 0;
    // The training statistics of the user's stored results.
    virtual void ShowTrainingStatistics() = 0;
    // Before the window closes: files that could not be written. True when
    // the user closes anyway, false when they go back.
    virtual bool CloseDespiteUnwrittenFiles(const std::vector<CUnwrittenFile>& files) = 0;
};

} // namespace talvorn
