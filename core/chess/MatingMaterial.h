#pragma once
// Whether a side could still give mate by some series of legal moves, with
// the other side's help: the question a fallen flag asks, since a player
// whose opponent cannot mate does not lose on time but draws.

namespace talvorn {

class CPosition;

// False only in the positions where mate is out of reach whatever both sides
// play: a bare king; a king and one knight when the other side has nothing
// but its king and queens (a knight's mate needs a blocker that cannot take
// the knight); kings and bishops that all stand on squares of one colour with
// no pawn or knight on the board (such bishops never give double check, and
// every blocker could interpose or take). Everything else counts as able to
// mate, pawns included: a pawn may promote to the piece a helpmate needs.
bool CanStillMate(const CPosition& position, int side);

} // namespace talvorn
