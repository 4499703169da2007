#pragma once

namespace talvorn {

// Completes the move data of a tree read from storage: the moving piece,
// capture, castling, disambiguation, check and mate flags of every node,
// replayed from the line's start position through all variations.

class CMoveLine;
class CPosition;

void ReplayMoveData(const CPosition& start, CMoveLine& line);

} // namespace talvorn
