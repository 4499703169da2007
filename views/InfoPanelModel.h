#pragma once
// What the information panel under the board says, without a window. In game
// mode (1) the last move, or before the first move of a line whose turn it
// is (set-up games), the event, the time control or the engine's level; in
// engine mode (2) the engine's evaluation and main line. In automatic mode
// the mode follows the kernel's analysis.

#include "core/chess/MoveTextFormatter.h"

#include <optional>
#include <string>

namespace talvorn {

class CAIKernel;
class CAIMode;
class CAnalysisLines;
class CGame;
class CTimeControl;

// A time control as the panel writes it: one period for the whole game as
// "Blitz 5'" or "Blitz 3'+2\"", else every period ("40/120'", "all/30'+30\"")
// separated by commas.
std::wstring FormatTimeControlPanelText(const CTimeControl& timeControl);
// The engine's level: "Easy Level n", "n\"/Move" or its time control.
std::wstring FormatLevelText(const CAIMode& level);

class CInfoPanelModel {
public:
    enum Mode : int { kGameMode = 1, kEngineMode = 2 };

    CInfoPanelModel();

    int m_mode = kGameMode;
    bool m_automatic = false;

    // Game mode: the text for the game's current place, or nothing when the
    // text stays as it was.
    std::optional<std::wstring> GameText(const CGame& game, const CAIKernel* kernel) const;
    // Engine mode: "(" evaluation ") " and the best line's moves.
    std::wstring LinesText(const CAnalysisLines& lines) const;
    // Whether a lines change is shown now (engine mode; in automatic mode
    // only while the analysis is on).
    bool TakesLines(bool analysisOn) const { return m_mode == kEngineMode && (!m_automatic || analysisOn); }
    // The kernel's state changed: in automatic mode the mode follows the
    // analysis. True when the mode changed.
    bool FollowAnalysis(bool analysisOn);
    // Text is centred in game mode, left-aligned in engine mode.
    bool IsCentred() const { return m_mode != kEngineMode; }

    const CMoveTextFormatter& Formatter() const { return m_formatter; }

private:
    CMoveTextFormatter m_formatter;
};

} // namespace talvorn
