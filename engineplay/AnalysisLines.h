#pragma once
// The store of an engine's several lines for one analysed position: one slot
// per line, by the engine's line index. A line is kept only while every
// better line of the same position is there; the listeners hear of the set
// when all its lines are present.

#include "core/chess/EngineLine.h"
#include "core/chess/Position.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace talvorn {

class CAnalysisLines;

class IAnalysisLinesListener {
public:
    virtual void OnLinesChanged(CAnalysisLines& lines) = 0;

protected:
    ~IAnalysisLinesListener() = default;
};

class CAnalysisLines {
public:
    explicit CAnalysisLines(int linesWanted = 1, int slots = 256);

    // The analysed position and the number of lines wanted; its legal moves
    // bound the useful number of lines. The lines of an earlier position stay
    // until lines of this one replace them.
    void SetPosition(const CPosition& position, int linesWanted);
    // The search is kept to `count` of the legal moves: no more lines than that.
    void LimitMoveCount(int count) { m_legalMoveCount = std::clamp(count, 1, m_legalMoveCount); }
    // Takes the line; false when it was rejected (and destroyed).
    bool MergeLine(std::unique_ptr<CEngineLine> line);
    void DeleteLines();

    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    // The line in `slot`, or null for an empty one.
    const CEngineLine* GetLine(int slot) const;
    int GetLinesWanted() const { return m_linesWanted; }
    int GetLegalMoveCount() const { return m_legalMoveCount; }
    int GetLastMergedIndex() const { return m_lastMerged; }

    void AddListener(IAnalysisLinesListener* listener);
    void RemoveListener(IAnalysisLinesListener* listener);

private:
    int UsefulSlots() const;

    std::vector<IAnalysisLinesListener*> m_listeners;
    std::vector<std::unique_ptr<CEngineLine>> m_slots;
    int m_lastMerged = -1;
    int m_linesWanted = 1;
    int m_legalMoveCount = 1;
    uint32_t m_positionKey = 0;
    int m_moveNumber = 0;
    int m_sideToMove = 0;
};

} // namespace talvorn
