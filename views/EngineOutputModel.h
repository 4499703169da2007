#pragma once
// What the engine pane's status strip shows, without a window: the search
// depth with the thousands of nodes per second, the root move being
// searched, and the expected reply in brackets, composed by formats chosen
// for the pane's width in average characters. It also keeps the two flags
// that let the first lines of a new search replace the old output.

#include "core/chess/MoveLine.h"
#include "core/chess/MoveNode.h"
#include "core/chess/MoveTextFormatter.h"

#include <cstdint>
#include <string>

namespace talvorn {

class CPosition;

struct CEngineStatusFormats {
    std::wstring m_status;
    std::wstring m_depth;
    std::wstring m_currentMove; // empty: the move alone
    std::wstring m_ponder;
};

// The formats for a pane `widthInChars` average characters wide.
CEngineStatusFormats ChooseEngineStatusFormats(int widthInChars);

class CEngineOutputModel {
public:
    CEngineOutputModel();

    // Chooses the formats for the width and formats every text again.
    void SetWidthInChars(int widthInChars);
    const CEngineStatusFormats& GetFormats() const { return m_formats; }

    // The depth report; false when nothing visible changed (no redraw).
    // With the engine off the display goes back to zeros.
    bool OnDepth(int depth, int selectiveDepth, int64_t nodesPerSecond, bool engineOn);
    // The root move being searched, checked against the searched position;
    // false (ignored) when it is not legal there.
    bool OnCurrentMove(ChessMove move, int moveNumber, int legalMoveCount, const CPosition& searched);
    // The search ended: the next lines start a new output.
    void OnBestMove();
    // The expected reply; ignored while the kernel analyses.
    bool OnPonderStarted(const CMoveNode& expected, bool analysing);
    void ClearPonder();
    // The lines changed: true when the lines area must be emptied first (the
    // first lines after a best move). The expected reply goes too unless a new
    // one came since.
    bool TakeNewSearch();
    // Everything back to empty.
    void Clear();
    // The status says the engine is switched off, until the next report.
    void ShowEngineOff();
    bool IsShowingEngineOff() const { return m_engineOff; }

    const std::wstring& GetStatus() const { return m_status; }
    const std::wstring& GetDepthText() const { return m_depthText; }
    const std::wstring& GetCurrentMoveText() const { return m_currentText; }
    const std::wstring& GetPonderText() const { return m_ponderText; }
    bool IsNewSearchPending() const { return m_newSearch; }

private:
    void FormatDepth();
    void FormatCurrentMove();
    void FormatPonder();
    void Compose();

    CMoveTextFormatter m_formatter;
    CEngineStatusFormats m_formats;
    std::wstring m_depthText;
    std::wstring m_currentText;
    std::wstring m_ponderText;
    std::wstring m_status;
    bool m_newSearch = false;
    bool m_ponderClear = false;
    bool m_engineOff = false;
    CMoveNode m_current;
    int m_currentNumber = 0;
    int m_currentLegalCount = 0;
    CMoveNode m_ponder;
    int m_depth = 0;
    int m_selectiveDepth = 0;
    int64_t m_kiloNodesPerSecond = 0;
};

} // namespace talvorn
