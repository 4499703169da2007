#pragma once
// One move of a game's tree with everything the notation shows about it: the
// move, the moving piece, the flags the notation text needs, its annotations
// and its variations. A variation of a node is a line that replaces the node:
// it starts in the position before the node, its parent is the node's line and
// its branch index the node's index there.

#include "core/chess/AnnotationList.h"
#include "core/chess/ChessMove.h"
#include "core/chess/GameResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace talvorn {

class CMoveLine;
class CPosition;
struct MoveNotationInfo;

class CMoveNode {
public:
    CMoveNode() = default;
    explicit CMoveNode(const ChessMove& move);
    // Move data, annotations and a one-level copy of the variations. The copied
    // variations are not linked to any line until the node is placed in one
    // (CMoveLine::AppendNode and CMoveLine::SetParentLinks link them).
    CMoveNode(const CMoveNode& other);
    CMoveNode(CMoveNode&& other) noexcept;
    // Copies the move, piece, flags and annotations; the variations stay as they are.
    CMoveNode& operator=(const CMoveNode& other);
    CMoveNode& operator=(CMoveNode&& other) noexcept;
    ~CMoveNode();

    // operator= plus a one-level copy of the other node's variations, linked to
    // parent and branchIndex. Nothing when both are the same node.
    void AssignWithVariations(const CMoveNode& other, CMoveLine* parent = nullptr, int branchIndex = 0);

    ChessMove GetMove() const { return ChessMove{m_from, m_to, m_promotion}; }
    bool IsNullMove() const { return m_from == 0 && m_to == 0; }
    bool IsSameMove(const ChessMove& move) const;
    // Move, piece, capture, check, mate and the two disambiguation flags equal.
    bool IsIdentical(const CMoveNode& other) const;

    int GetVariationCount() const { return static_cast<int>(m_variations.size()); }
    CMoveLine* GetVariation(int index) const;
    CMoveLine* AddVariation(CMoveLine* parent, int branchIndex);
    int FindVariation(const ChessMove& move) const;
    int IndexOfVariation(const CMoveLine* line) const;
    void RemoveVariation(int index);
    void SwapVariations(int i, int j);
    void SetVariationAt(int index, std::unique_ptr<CMoveLine> line);
    // Takes the line out of the variation array without deleting it.
    std::unique_ptr<CMoveLine> DetachVariation(int index);

    // Replaces this node's variations by copies of the source's variations
    // (move data and annotations of their nodes, without nested variations),
    // linked to parent and branchIndex.
    void CopyVariations(const CMoveNode& source, CMoveLine* parent = nullptr, int branchIndex = 0);
    // Deletes this node's variations and takes over the source's line objects,
    // re-linked to parent and branchIndex; the source is left without variations.
    void TakeVariations(CMoveNode& source, CMoveLine* parent, int branchIndex);
    void DeleteVariations();

    // The node has annotations, or some variation has an annotated move.
    bool HasAnnotations() const;

    // Fill the piece and the flags from the position before the move, and the
    // check and mate flags from the position after it; they live with the rules.
    void CompleteMoveInfo(const CPosition& before);
    // The same from notation facts the caller has found.
    void CompleteMoveInfo(const MoveNotationInfo& info);
    GameResult SetResultFlags(const CPosition& after, bool full);
    // The same on a position the caller may have changed: the legality tests
    // make and take back moves on it, leaving it as it was.
    GameResult SetResultFlags(CPosition& after, bool full);

    int8_t m_from = 0;
    int8_t m_to = 0;
    uint8_t m_promotion = 0;
    uint8_t m_piece = 0;
    uint8_t m_capture = 0;
    uint8_t m_check = 0;
    uint8_t m_mate = 0;
    uint8_t m_showFromFile = 0;
    uint8_t m_showFromRank = 0;
    uint8_t m_kingSideCastling = 0;
    uint8_t m_queenSideCastling = 0;
    CAnnotationList m_annotations;
    std::vector<std::unique_ptr<CMoveLine>> m_variations;

private:
    void CheckVariationIndex(int index) const;
};

// Destroys and frees an owned node and clears the pointer.
void DeleteMoveNode(CMoveNode*& node);

} // namespace talvorn
