/*
 * Holds one move with its notation flags and annotations, and manages the variation lines it owns.
 * Copy assignment leaves the variations alone; copying, taking over, detaching and deleting them
 * are separate calls. A node does not know its own line or index, so calls that link lines get
 * both from the caller. Replaced or deleted lines are parked in a local and released last, when
 * the node is already consistent.
 */
#include "core/chess/MoveNode.h"

#include "core/chess/MoveLine.h"
#include "platform/Exception.h"

#include <utility>

namespace talvorn {

CMoveNode::CMoveNode(const ChessMove& move) : m_from(move.from), m_to(move.to), m_promotion(move.promotion) { }

CMoveNode::CMoveNode(const CMoveNode& other)
{
    *this = other;
    CopyVariations(other);
}

// Being noexcept matters: a growing std::vector then moves its nodes instead of copying them, and
// the copy constructor would drop nested variations and parent links. Both moves are defaulted
// here because destroying the owned lines needs the complete CMoveLine type.
CMoveNode::CMoveNode(CMoveNode&& other) noexcept = default;
CMoveNode& CMoveNode::operator=(CMoveNode&& other) noexcept = default;

CMoveNode::~CMoveNode()
{
    if (!m_variations.empty()) DeleteVariations();
}

CMoveNode& CMoveNode::operator=(const CMoveNode& other)
{
    if (this == &other) return *this;
    m_from = other.m_from;
    m_to = other.m_to;
    m_promotion = other.m_promotion;
    m_piece = other.m_piece;
    m_capture = other.m_capture;
    m_check = other.m_check;
    m_mate = other.m_mate;
    m_showFromFile = other.m_showFromFile;
    m_showFromRank = other.m_showFromRank;
    m_kingSideCastling = other.m_kingSideCastling;
    m_queenSideCastling = other.m_queenSideCastling;
    m_annotations.Copy(other.m_annotations);
    return *this;
}

void CMoveNode::AssignWithVariations(const CMoveNode& other, CMoveLine* parent, int branchIndex)
{
    if (this == &other) return;
    // The source may hang below this node: copy its variations before this
    // node's own variations are released.
    CMoveNode copy;
    copy.CopyVariations(other, parent, branchIndex);
    *this = other;
    // This releases the old lines, and possibly the source node with them, so it has to come last.
    m_variations = std::move(copy.m_variations);
}

bool CMoveNode::IsSameMove(const ChessMove& move) const
{
    return m_from == move.from && m_to == move.to && m_promotion == move.promotion;
}

// Castling flags, annotations and variations are not compared, so nodes that differ only in those
// count as identical.
bool CMoveNode::IsIdentical(const CMoveNode& other) const
{
    return m_from == other.m_from && m_to == other.m_to && m_promotion == other.m_promotion &&
        m_piece == other.m_piece && m_capture == other.m_capture && m_check == other.m_check &&
        m_mate == other.m_mate && m_showFromFile == other.m_showFromFile && m_showFromRank == other.m_showFromRank;
}

void CMoveNode::CheckVariationIndex(int index) const
{
    if (index < 0 || index >= GetVariationCount()) throw CInvalidArgException(L"variation index out of range");
}

CMoveLine* CMoveNode::GetVariation(int index) const
{
    CheckVariationIndex(index);
    return m_variations[static_cast<size_t>(index)].get();
}

CMoveLine* CMoveNode::AddVariation(CMoveLine* parent, int branchIndex)
{
    auto line = std::make_unique<CMoveLine>();
    line->SetParent(parent, branchIndex);
    m_variations.push_back(std::move(line));
    return m_variations.back().get();
}

int CMoveNode::FindVariation(const ChessMove& move) const
{
    for (int i = 0; i < GetVariationCount(); ++i) {
        const CMoveLine& line = *m_variations[static_cast<size_t>(i)];
        // Only the first move of a line counts. Empty lines are skipped because line[0] would
        // throw, and with duplicates the lowest index wins.
        if (!line.IsEmpty() && line[0].IsSameMove(move)) return i;
    }
    return -1;
}

int CMoveNode::IndexOfVariation(const CMoveLine* line) const
{
    for (int i = 0; i < GetVariationCount(); ++i)
        if (m_variations[static_cast<size_t>(i)].get() == line) return i;
    return -1;
}

void CMoveNode::RemoveVariation(int index)
{
    CheckVariationIndex(index);
    // Take the line out first so the array is consistent while it is destroyed.
    std::unique_ptr<CMoveLine> line = std::move(m_variations[static_cast<size_t>(index)]);
    m_variations.erase(m_variations.begin() + index);
}

// Ownership passes to the caller. The line keeps its old parent link and branch index until
// someone sets new ones.
std::unique_ptr<CMoveLine> CMoveNode::DetachVariation(int index)
{
    CheckVariationIndex(index);
    std::unique_ptr<CMoveLine> line = std::move(m_variations[static_cast<size_t>(index)]);
    m_variations.erase(m_variations.begin() + index);
    return line;
}

// Only the owning pointers change places; both lines belong to the same node, so their parent and
// branch index need no update.
void CMoveNode::SwapVariations(int i, int j)
{
    CheckVariationIndex(i);
    CheckVariationIndex(j);
    if (i != j) std::swap(m_variations[static_cast<size_t>(i)], m_variations[static_cast<size_t>(j)]);
}

// The new line is not linked here, so its parent and branch index are up to the caller. The old
// line is destroyed on return, after the slot has its new owner.
void CMoveNode::SetVariationAt(int index, std::unique_ptr<CMoveLine> line)
{
    CheckVariationIndex(index);
    std::unique_ptr<CMoveLine> old = std::exchange(m_variations[static_cast<size_t>(index)], std::move(line));
}

void CMoveNode::CopyVariations(const CMoveNode& source, CMoveLine* parent, int branchIndex)
{
    if (this == &source) return;
    std::vector<std::unique_ptr<CMoveLine>> copies;
    copies.reserve(source.m_variations.size());
    for (const auto& line : source.m_variations) {
        auto copy = std::make_unique<CMoveLine>();
        copy->SetParent(parent, branchIndex);
        copy->CopyMoves(*line);
        copies.push_back(std::move(copy));
    }
    // The source may hang below this node, so the old lines go only after the copies are finished.
    std::vector<std::unique_ptr<CMoveLine>> old = std::exchange(m_variations, std::move(copies));
}

void CMoveNode::TakeVariations(CMoveNode& source, CMoveLine* parent, int branchIndex)
{
    if (this == &source) {
        for (auto& line : m_variations)
            line->SetParent(parent, branchIndex);
        return;
    }
    // The line objects themselves change owner, so nested variations come along and their links to
    // these lines stay valid; only the top level needs new links.
    std::vector<std::unique_ptr<CMoveLine>> taken = std::move(source.m_variations);
    source.m_variations.clear();
    for (auto& line : taken)
        line->SetParent(parent, branchIndex);
    // The old lines may hold the source node; it is not touched after this.
    std::vector<std::unique_ptr<CMoveLine>> old = std::exchange(m_variations, std::move(taken));
}

void CMoveNode::DeleteVariations()
{
    std::vector<std::unique_ptr<CMoveLine>> old = std::move(m_variations);
    m_variations.clear();
}

bool CMoveNode::HasAnnotations() const
{
    if (!m_annotations.IsEmpty()) return true;
    for (const auto& line : m_variations)
        if (line->HasAnnotations()) return true;
    return false;
}

// Deleting a null pointer does nothing, and the caller's pointer is cleared, so a second call with
// it is harmless.
void DeleteMoveNode(CMoveNode*& node)
{
    delete node;
    node = nullptr;
}

} // namespace talvorn
