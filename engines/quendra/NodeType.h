// The kinds of node of the alpha-beta search.
#pragma once

#include <cstdint>

namespace quendra {

// A PV node is searched with the full window; a node's children get the
// child type of its current state, which after its first move is ExpectedAll
// for a PV node (so its later moves give ExpectedCut children) and stays as it
// is in null-window nodes (which alternate with the ply).
enum class NodeType : int8_t { ExpectedCut = -1, Pv = 0, ExpectedAll = 1 };

// The type of a child of a node in `state`: a PV node's stays PV, a cut
// node's is an all node and the other way round.
constexpr NodeType ChildType(NodeType state) { return static_cast<NodeType>(-static_cast<int>(state)); }

} // namespace quendra
