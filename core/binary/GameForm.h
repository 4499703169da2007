#pragma once
// The binary game form of a whole game (little-endian): the current node's
// ordinal, a reserved word, the header form, the move tree and an end block.
// The readers are meant for a newly constructed game; they return false when
// the data is damaged, and the game then holds what was read before the
// damage (every move checked against the rules) and stands at its start.

namespace talvorn {

class CFile;
class CGame;

void WriteGameForm(CFile& stream, const CGame& game);
bool ReadGameForm(CFile& stream, CGame& game);
// Start block, the root's annotations and the main line with its variations.
void WriteGameTree(CFile& stream, const CGame& game);
bool ReadGameTree(CFile& stream, CGame& game);
// The set-up flag and start position. Reading a start removes the moves.
void WriteGameStart(CFile& stream, const CGame& game);
bool ReadGameStart(CFile& stream, CGame& game);

} // namespace talvorn
