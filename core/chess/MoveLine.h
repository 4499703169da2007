#pragma once
// A line of moves held by value, with a link to the line it branches from.
// A line owns its nodes; a node owns its annotations and its variation lines,
// so destroying the main line destroys the whole tree. Nodes move in memory
// when a line grows, so refer to them by line and index; variation lines are
// separately allocated and keep their identity while they stay in a node.

#include "core/chess/MoveNode.h"

#include <vector>

namespace talvorn {

class CPosition;

class CMoveLine {
public:
    CMoveLine() = default;
    // Builds a main line from plain moves played from the start position,
    // filling every node's piece and flags (defined with the rules).
    CMoveLine(const ChessMove* moves, int count, const CPosition& start);
    CMoveLine(const CMoveLine&) = delete;
    CMoveLine& operator=(const CMoveLine&) = delete;
    // Moving keeps the parent link and re-links the variations to this object.
    CMoveLine(CMoveLine&& other) noexcept;
    CMoveLine& operator=(CMoveLine&& other) noexcept;
    ~CMoveLine();

    int GetSize() const { return static_cast<int>(m_nodes.size()); }
    bool IsEmpty() const { return m_nodes.empty(); }
    // Index checked: out of range raises CInvalidArgException.
    CMoveNode& GetAt(int index);
    const CMoveNode& GetAt(int index) const;
    CMoveNode& operator[](int index) { return GetAt(index); }
    const CMoveNode& operator[](int index) const { return GetAt(index); }
    // Growing adds null-move nodes; shrinking destroys the nodes at the end.
    void SetSize(int size);
    void RemoveAll() { m_nodes.clear(); }
    // Room for `count` nodes in all, so that appending them moves none.
    void Reserve(int count) { m_nodes.reserve(static_cast<size_t>(count)); }

    CMoveLine* GetParent() const { return m_parent; }
    int GetBranchIndex() const { return m_branchIndex; }
    void SetParent(CMoveLine* parent, int branchIndex)
    {
        m_parent = parent;
        m_branchIndex = branchIndex;
    }

    // Appends a copy of the node with a one-level copy of its variations,
    // linked to this line. Returns the new node's index.
    int AppendNode(const CMoveNode& node);
    // Appends a node taking over the given one (variations re-linked).
    int AppendNode(CMoveNode&& node);
    // Appends a null move whose piece is the pawn of the side (0 White, 1 Black).
    int AppendNullMove(int side);
    // Appends copies (as AppendNode) of all of the other line's nodes; returns
    // the index of the first appended node.
    int AppendLine(const CMoveLine& other);
    void InsertNode(int index, CMoveNode&& node);
    void RemoveAt(int index, int count = 1);

    // Every node := the source node's move data and annotations, without
    // variations. This line's own parent link and branch index stay.
    void CopyMoves(const CMoveLine& source);
    // Full copy of the nodes and all variations, every link pointing into this
    // line's copy. This line's own parent link and branch index stay.
    void DeepCopy(const CMoveLine& source);

    // Replaces this line's nodes from index a on by the source's nodes b to
    // b + n - 1: their move data and annotations are copied, their variations
    // move over (the source nodes stay, without variations).
    void TakeMoves(int a, CMoveLine& source, int b, int n);
    void TakeMoves(int a, CMoveLine& source, int b) { TakeMoves(a, source, b, source.GetSize() - b); }
    void TakeMoves(CMoveLine& source) { TakeMoves(0, source, 0, source.GetSize()); }

    // For every node i and each of its variations: parent := this, branch index := i.
    void SetParentLinks();

    bool HasAnnotations() const;
    // Nodes of the line plus, recursively, those of all variations.
    int CountNodes() const;

    // Replays the line and its variations from the position at the line's
    // start and recomputes every node's piece and flags.
    void RecomputeFlags(const CPosition& start);

    // Square transforms, applied recursively through all variations.
    void TransposeSquares(); // file and rank exchanged
    void MirrorRanks();      // rank r becomes 7 - r
    void MirrorFiles();      // file f becomes 7 - f
    void SwapColours();      // ranks mirrored and colour bits of piece and promotion inverted

private:
    void CheckIndex(int index) const;
    template <class F>
    void ForEachNode(F&& f);

    std::vector<CMoveNode> m_nodes;
    CMoveLine* m_parent = nullptr;
    int m_branchIndex = 0;
};

} // namespace talvorn
