/*
 * Turns the search's internal scores and moves into the numbers and text the host expects and
 * passes them to its callbacks. Each sender first checks that the callback record and the wanted
 * callback are there, so a host may leave out the ones it does not need. ReportPv builds on
 * ScoreToHostUnits to choose between the mate and the score callback.
 */
#include "engines/quendra/Reports.h"

#include <string>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/MoveText.h"

namespace quendra {

namespace {
const EngineCallbacks* Callbacks() { return g_engine.callbacks; }
bool ReportsOn() { return g_engine.reportSwitch != 0 && g_searchMode.load() != kModeCalibration; }
} // namespace

// A score of 64 gives 50 by 64 * 100 / 128, truncated toward zero. A score of -8190 gives -2, and
// 8189 gives 3, or 4 under kVariant121.
bool ScoreToHostUnits(int score, int* value)
{
    if (score < -7799) {
        *value = -8192 - score;
        return true;
    }
    if (score >= 7800) {
        // 12.1 reports a won mate one ply longer.
        *value = (kVariant121 ? 8193 : 8192) - score;
        return true;
    }
    *value = score * 100 / 128;
    return false;
}

void SendDepth(int depth, int selectiveDepth)
{
    const EngineCallbacks* cb = Callbacks();
    if (!cb || !cb->depthCallback || g_searchMode.load() == kModeCalibration) return;
    cb->depthCallback(cb->context, depth, selectiveDepth, static_cast<int64_t>(g_board.nodeCount));
}

void SendCurrentMove(int number, EngineMove move)
{
    const EngineCallbacks* cb = Callbacks();
    if (!cb || !cb->currentMoveCallback || !ReportsOn()) return;
    const std::string text = MoveToText(move);
    cb->currentMoveCallback(cb->context, text.c_str(), number);
}

void SendBestMove(EngineMove best, EngineMove ponder)
{
    const EngineCallbacks* cb = Callbacks();
    // Neither the report switch nor calibration mode is tested here, so RunSearch itself skips
    // this call when calibrating.
    if (!cb || !cb->bestMoveCallback) return;
    const std::string bestText = MoveToText(best);
    const std::string ponderText = MoveToText(ponder);
    // The host may read both texts during the call only, as the strings die on return.
    cb->bestMoveCallback(cb->context, bestText.c_str(), ponder ? ponderText.c_str() : nullptr);
}

void SendSearchStarted()
{
    const EngineCallbacks* cb = Callbacks();
    if (cb && cb->searchStartedCallback) cb->searchStartedCallback(cb->context);
}

void ReportPv(const uint16_t* pvMoves, int capacity, int pvIndex, int score, int depth, int selectiveDepth)
{
    const EngineCallbacks* cb = Callbacks();
    if (!cb || !ReportsOn()) return;
    std::string text;
    for (int i = 1; i < capacity && pvMoves[i]; ++i)
        text += MoveToText(pvMoves[i]);
    if (pvIndex == 0) pvIndex = 1;
    int value = 0;
    if (ScoreToHostUnits(score, &value)) {
        if (cb->pvMateCallback) cb->pvMateCallback(cb->context, depth, pvIndex, value, text.c_str());
    } else if (cb->pvScoreCallback) {
        cb->pvScoreCallback(cb->context, depth, pvIndex, value, text.c_str());
    }
    SendDepth(depth, selectiveDepth);
}

} // namespace quendra
