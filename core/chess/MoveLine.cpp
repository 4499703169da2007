/*
 * Edits a tree of chess moves held by value: a line stores nodes, nodes own further lines, and the
 * recursive calls go from one to the other. Each variation carries a back link, the line and the
 * index of its node, so code that shifts nodes or hands them to another line re-links afterwards.
 * Copying and taking gather their result in local storage before the old nodes are released, since
 * source and target can belong to one tree. The square transforms share one recursive walk.
 */
#include "core/chess/MoveLine.h"

#include "platform/Exception.h"

#include <utility>

namespace talvorn {

CMoveLine::CMoveLine(CMoveLine&& other) noexcept
    : m_nodes(std::move(other.m_nodes)), m_parent(other.m_parent), m_branchIndex(other.m_branchIndex)
{
    other.m_nodes.clear();
    // The variations still name other as their parent, an object at a different address.
    SetParentLinks();
}

CMoveLine& CMoveLine::operator=(CMoveLine&& other) noexcept
{
    if (this != &other) {
        // The line being moved from may hang below one of the old nodes, so these stay alive in
        // old until everything has been read from it.
        std::vector<CMoveNode> old = std::exchange(m_nodes, std::move(other.m_nodes));
        other.m_nodes.clear();
        m_parent = other.m_parent;
        m_branchIndex = other.m_branchIndex;
        SetParentLinks();
    }
    return *this;
}

CMoveLine::~CMoveLine() = default;

void CMoveLine::CheckIndex(int index) const
{
    if (index < 0 || index >= GetSize()) throw CInvalidArgException(L"move index out of range");
}

CMoveNode& CMoveLine::GetAt(int index)
{
    CheckIndex(index);
    return m_nodes[static_cast<size_t>(index)];
}

const CMoveNode& CMoveLine::GetAt(int index) const
{
    CheckIndex(index);
    return m_nodes[static_cast<size_t>(index)];
}

void CMoveLine::SetSize(int size)
{
    if (size < 0) throw CInvalidArgException(L"negative line size");
    m_nodes.resize(static_cast<size_t>(size));
}

int CMoveLine::AppendNode(const CMoveNode& node)
{
    const int index = GetSize();
    CMoveNode copy;
    copy = node;
    copy.CopyVariations(node, this, index);
    m_nodes.push_back(std::move(copy));
    return index;
}

int CMoveLine::AppendNode(CMoveNode&& node)
{
    const int index = GetSize();
    m_nodes.push_back(std::move(node));
    for (auto& line : m_nodes.back().m_variations)
        line->SetParent(this, index);
    return index;
}

int CMoveLine::AppendNullMove(int side)
{
    CMoveNode node;
    // Gives 6 for side 0 and 14 for side 1; from and to stay 0, which is what IsNullMove tests.
    node.m_piece = static_cast<uint8_t>(side * 8 + 6);
    return AppendNode(std::move(node));
}

int CMoveLine::AppendLine(const CMoveLine& other)
{
    const int first = GetSize();
    // Copy first: the other line may be this line or hang below it.
    std::vector<CMoveNode> copies;
    copies.reserve(other.m_nodes.size());
    for (const CMoveNode& node : other.m_nodes) {
        CMoveNode copy;
        copy = node;
        copy.CopyVariations(node);
        copies.push_back(std::move(copy));
    }
    for (CMoveNode& node : copies)
        AppendNode(std::move(node));
    return first;
}

void CMoveLine::InsertNode(int index, CMoveNode&& node)
{
    if (index < 0 || index > GetSize()) throw CInvalidArgException(L"move index out of range");
    m_nodes.insert(m_nodes.begin() + index, std::move(node));
    // Nodes behind the inserted one moved up by one, so the branch indices of their variations are
    // stale until this call.
    SetParentLinks();
}

void CMoveLine::RemoveAt(int index, int count)
{
    // Comparing count with GetSize() - index avoids the sum index + count, which could overflow.
    if (count < 0 || index < 0 || index > GetSize() || count > GetSize() - index)
        throw CInvalidArgException(L"move range out of range");
    if (count == 0) return;
    m_nodes.erase(m_nodes.begin() + index, m_nodes.begin() + index + count);
    SetParentLinks();
}

void CMoveLine::CopyMoves(const CMoveLine& source)
{
    if (this == &source) {
        for (CMoveNode& node : m_nodes)
            node.DeleteVariations();
        return;
    }
    std::vector<CMoveNode> copies(source.m_nodes.size());
    for (size_t i = 0; i < copies.size(); ++i)
        copies[i] = source.m_nodes[i];
    // The source may hang below the replaced nodes, so the copies are complete before old releases
    // them.
    std::vector<CMoveNode> old = std::exchange(m_nodes, std::move(copies));
}

namespace {

void DeepCopyNodes(const CMoveLine& source, CMoveLine& target)
{
    target.SetSize(source.GetSize());
    for (int i = 0; i < source.GetSize(); ++i) {
        const CMoveNode& from = source[i];
        CMoveNode& to = target[i];
        to = from;
        for (const auto& variation : from.m_variations) {
            CMoveLine* copy = to.AddVariation(&target, i);
            DeepCopyNodes(*variation, *copy);
        }
    }
}

} // namespace

void CMoveLine::DeepCopy(const CMoveLine& source)
{
    if (this == &source) return;
    // Build the copy aside: the source may be this line or hang below it.
    CMoveLine copy;
    DeepCopyNodes(source, copy);
    std::vector<CMoveNode> old = std::exchange(m_nodes, std::move(copy.m_nodes));
    // The top variations still name the local copy as their parent. Deeper ones name separately
    // allocated lines that did not move, so re-linking one level is enough.
    SetParentLinks();
}

void CMoveLine::TakeMoves(int a, CMoveLine& source, int b, int n)
{
    if (a < 0 || a > GetSize() || b < 0 || n < 0 || b > source.GetSize() || n > source.GetSize() - b)
        throw CInvalidArgException(L"move range out of range");
    // Collect the moved nodes before this line's tail is destroyed: the source
    // may be this line or hang below the destroyed nodes.
    std::vector<CMoveNode> taken(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CMoveNode& from = source.m_nodes[static_cast<size_t>(b + i)];
        taken[static_cast<size_t>(i)] = from;
        // The null link is provisional: AppendNode below sets this line and the final index.
        taken[static_cast<size_t>(i)].TakeVariations(from, nullptr, 0);
    }
    // From here on the source may be gone, so only taken is read. Example: in a line of 5 taking
    // from itself with a = 1, b = 3, n = 2, node 0 stays and nodes 3 and 4 become 1 and 2.
    m_nodes.erase(m_nodes.begin() + a, m_nodes.end());
    for (CMoveNode& node : taken)
        AppendNode(std::move(node));
}

void CMoveLine::SetParentLinks()
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
        for (auto& line : m_nodes[i].m_variations)
            line->SetParent(this, static_cast<int>(i));
}

bool CMoveLine::HasAnnotations() const
{
    for (const CMoveNode& node : m_nodes)
        if (node.HasAnnotations()) return true;
    return false;
}

int CMoveLine::CountNodes() const
{
    int count = GetSize();
    for (const CMoveNode& node : m_nodes)
        for (const auto& line : node.m_variations)
            count += line->CountNodes();
    return count;
}

// Visits a node before its variations. The callable is passed down as an lvalue, so one object
// serves the whole tree; it must not add or remove nodes of the line being walked.
template <class F>
void CMoveLine::ForEachNode(F&& f)
{
    for (CMoveNode& node : m_nodes) {
        f(node);
        for (auto& line : node.m_variations)
            line->ForEachNode(f);
    }
}

void CMoveLine::TransposeSquares()
{
    // A square is file * 8 + rank, so 12 (file 1, rank 4) becomes 4 * 8 + 1 = 33.
    auto transpose = [](int8_t& square) { square = static_cast<int8_t>((square & 7) * 8 + ((square & 63) >> 3)); };
    ForEachNode([&](CMoveNode& node) {
        transpose(node.m_from);
        transpose(node.m_to);
    });
}

void CMoveLine::MirrorRanks()
{
    ForEachNode([](CMoveNode& node) {
        node.m_from = static_cast<int8_t>(node.m_from ^ 7);
        node.m_to = static_cast<int8_t>(node.m_to ^ 7);
    });
}

void CMoveLine::MirrorFiles()
{
    ForEachNode([](CMoveNode& node) {
        node.m_from = static_cast<int8_t>(node.m_from ^ 56);
        node.m_to = static_cast<int8_t>(node.m_to ^ 56);
    });
}

void CMoveLine::SwapColours()
{
    ForEachNode([](CMoveNode& node) {
        node.m_from = static_cast<int8_t>(node.m_from ^ 7);
        node.m_to = static_cast<int8_t>(node.m_to ^ 7);
        // Zero means no piece and is kept, since 0 ^ 8 would give 8; otherwise 6 becomes 14 and 14
        // becomes 6.
        if (node.m_piece != 0) node.m_piece = static_cast<uint8_t>(node.m_piece ^ 8);
        if (node.m_promotion != 0) node.m_promotion = static_cast<uint8_t>(node.m_promotion ^ 8);
    });
}

} // namespace talvorn
