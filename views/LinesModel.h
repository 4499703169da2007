#pragma once
// What the engine pane's lines area shows, without a window: the engine's
// main lines of a line store as one text block (one line shown, list mode
// off), as a growing list of the best line's reports (one line, list mode
// on), or one list row per line (several lines). Narrow areas (below 17
// average characters) show each of several lines as its evaluation and
// first move only. While the engine ponders, its lines start after the move
// it expects: that move leads each line of the position it leads to, in
// brackets ("(3.Nf3) 3...d5"). The list form lists a line reported again at
// the same depth once.

#include "core/chess/MoveNode.h"
#include "core/chess/MoveTextFormatter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CAnalysisLines;
class CPosition;
struct CEngineLine;

class CLinesModel {
public:
    // The list form keeps the newest rows only: an analysis left running
    // adds two rows a report.
    static constexpr size_t kMaxListRows = 500;
    static constexpr int kNarrowBelow = 17;

    CLinesModel();

    // Set by the engine pane.
    int m_linesShown = 1;
    bool m_analysing = false;

    // Shows the set (null: nothing) and remembers it.
    void SetAnalysis(const CAnalysisLines* lines);
    // One line with the same rules as one line of SetAnalysis.
    void ShowLine(const CEngineLine& line);
    // Text and list emptied, the shown set forgotten.
    void Reset();
    // Text and list emptied; the set stays.
    void ClearOutput();
    // The move the engine ponders on, played from `before`: the lines of the
    // position it leads to are shown after it. The shown set is shown again.
    void SetExpectedMove(const CPosition& before, const CMoveNode& expected);
    // No expected move: the lines start at the game's position.
    void ClearExpectedMove();
    bool HasExpectedMove() const { return m_expected.has_value(); }
    // Whether the line starts after the expected move.
    bool FollowsExpectedMove(const CEngineLine& line) const;
    // Whether the list (else the text block) is visible.
    bool IsListVisible() const { return m_listMode || (m_linesShown > 1 && m_analysing); }
    bool IsListMode() const { return m_listMode; }
    // "Main Lines as List": only while at most one line is shown.
    bool CanToggleListMode() const { return m_linesShown == 1; }
    bool ToggleListMode();
    // The width in average characters; a change of narrowness shows the set
    // again in the new form. True when it changed.
    bool SetWidthInChars(int widthInChars);
    bool IsNarrow() const { return m_narrow; }
    // The lines count changed: surplus list rows beyond it go (several lines
    // in analysis with the list visible).
    void SetLinesShown(int lines);

    const std::wstring& GetText() const { return m_text; }
    const std::vector<std::wstring>& GetRows() const { return m_rows; }
    // The row the list shows at its top.
    int GetTopRow() const { return m_topRow; }
    const CAnalysisLines* GetShown() const { return m_shown; }

    // "(" evaluation ") ": the head of a line.
    std::wstring LineHead(const CEngineLine& line) const;

private:
    // "(" expected move with its number ") ", or nothing.
    std::wstring ExpectedMark(const CEngineLine& line) const;
    void ShowText(const CEngineLine& line);
    void ShowListRows(const CEngineLine& line);
    void ShowMultiLine(const CEngineLine& line);

    CMoveTextFormatter m_formatter;
    bool m_listMode = true;
    bool m_narrow = false;
    std::wstring m_text;
    std::vector<std::wstring> m_rows;
    int m_topRow = 0;
    const CAnalysisLines* m_shown = nullptr;
    struct CExpectedMove {
        CMoveNode m_move;
        uint32_t m_positionKey = 0; // of the position after the move
        int m_moveNumber = 0;
    };
    std::optional<CExpectedMove> m_expected;
    // The depth of the line the list form listed last (-1: none).
    int m_listedDepth = -1;
};

} // namespace talvorn
