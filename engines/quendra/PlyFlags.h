// The flags word of a search ply (SearchPly::flags): every bit the move
// making, the evaluation, the move assessment and the searches set or read,
// in one place. Make clears the word for each new ply.
#pragma once

#include <cstdint>

namespace quendra {

// A direct mate threat against a side (bit value side + 1), set by the
// evaluation's king safety and by the mate-threat detection.
inline constexpr uint32_t kPlyMateThreatAgainstWhite = 0x1;
inline constexpr uint32_t kPlyMateThreatAgainstBlack = 0x2;
// A mating-net signal against a side (bit value (side + 1) x 4): weaker than a
// direct threat; it keeps the null move's static cut-off away.
inline constexpr uint32_t kPlyMatingNetAgainstWhite = 0x4;
inline constexpr uint32_t kPlyMatingNetAgainstBlack = 0x8;
// The ply's threat move word holds the move that threatens mate. The king
// safety stores only the first such move of a ply; the searches try it early.
inline constexpr uint32_t kPlyThreatMove = 0x40;
// A full (not lazy) evaluation was made at this ply.
inline constexpr uint32_t kPlyFullEvaluation = 0x80;
// The result class of the position (a field, not a bit): the evaluation's
// stalemate, dead draw, drawn ending, known win and known loss. Any class ends
// the node with the evaluation's score.
inline constexpr uint32_t kPlyResultClass = 0xF00;
// The flags the evaluation cache keeps with a position (the low twelve bits):
// the mate threats and mating nets, the threat move, the full evaluation and
// the result class.
inline constexpr uint32_t kPlyCachedEvaluationFlags = 0xFFF;
// The move into the ply advanced a passed pawn to within two steps of
// promotion.
inline constexpr uint32_t kPlyPassedPawnNear = 0x1000;
// The move into the ply gains material or threat value enough to matter at
// the parent's alpha.
inline constexpr uint32_t kPlyGain = 0x2000;
// The move into the ply advanced a passed pawn with a free path.
inline constexpr uint32_t kPlyPassedPawn = 0x4000;
// The side to move is in check (set by make).
inline constexpr uint32_t kPlyInCheck = 0x8000;
// A PV node, or the root once evaluated for the root scoring.
inline constexpr uint32_t kPlyPvNode = 0x10000;
// The move into the ply is searched as the hash move or re-searched at full
// depth.
inline constexpr uint32_t kPlyHashOrResearch = 0x20000;
// The evaluation scored a pawnless drawn ending as a draw at this ply (with a
// positive mode), and null-window nodes there search one ply less: one mark
// on purpose, the search spends little on endings whose draw is settled.
inline constexpr uint32_t kPlyShallower = 0x40000;
// The move into the ply is searched with a late-move reduction.
inline constexpr uint32_t kPlyReduced = 0x80000;
// The evaluation ran in its capture-bonus mode (root scoring, and every node
// at the ply horizon): its score is final, the node ends with it like with a
// result class.
inline constexpr uint32_t kPlyCaptureBonusMode = 0x100000;
// Tested among the marks that keep a move from reduction, but set by nothing:
// the tests keep the engines' trees as they were tuned.
inline constexpr uint32_t kPlyKeepFullDepth = 0x200000;

// Values of the result class field. Classes with the draw bit are draws.
inline constexpr uint32_t kResultDrawBit = 0x800;
inline constexpr uint32_t kResultKnownLoss = 0x600;
inline constexpr uint32_t kResultKnownWin = 0x700;
inline constexpr uint32_t kResultStalemate = 0xC00;
inline constexpr uint32_t kResultDeadDraw = 0xD00;
inline constexpr uint32_t kResultDrawnEnding = 0xE00;

// The marks of a child ply that keep a quiet move at full depth (13's late
// move reduction, and its one ply more) and those of 12.1's reduction.
inline constexpr uint32_t kPlyNoReduction = kPlyPassedPawnNear | kPlyGain | kPlyInCheck | kPlyKeepFullDepth;
inline constexpr uint32_t kPlyNoReduction121 = kPlyPassedPawnNear | kPlyInCheck | kPlyKeepFullDepth;

namespace ply_flags_detail {
inline constexpr uint32_t kSingleBits[] = {kPlyMateThreatAgainstWhite,
                                           kPlyMateThreatAgainstBlack,
                                           kPlyMatingNetAgainstWhite,
                                           kPlyMatingNetAgainstBlack,
                                           kPlyThreatMove,
                                           kPlyFullEvaluation,
                                           kPlyResultClass,
                                           kPlyPassedPawnNear,
                                           kPlyGain,
                                           kPlyPassedPawn,
                                           kPlyInCheck,
                                           kPlyPvNode,
                                           kPlyHashOrResearch,
                                           kPlyShallower,
                                           kPlyReduced,
                                           kPlyCaptureBonusMode,
                                           kPlyKeepFullDepth};
constexpr bool Disjoint()
{
    uint32_t seen = 0;
    for (uint32_t bits : kSingleBits) {
        if (seen & bits) return false;
        seen |= bits;
    }
    return true;
}
} // namespace ply_flags_detail
// Each bit has one name; the class values are the field's values, and the
// reduction masks are unions of named bits.
static_assert(ply_flags_detail::Disjoint(), "two ply flags share a bit");
static_assert((kResultDrawBit & ~kPlyResultClass) == 0 && (kResultDrawnEnding & ~kPlyResultClass) == 0);

constexpr uint32_t MateThreatBit(int side) { return static_cast<uint32_t>(side + 1); }
constexpr uint32_t MatingNetBit(int side) { return static_cast<uint32_t>((side + 1) * 4); }
static_assert(MateThreatBit(1) == kPlyMateThreatAgainstBlack && MatingNetBit(1) == kPlyMatingNetAgainstBlack);

// A direct mate threat, or a mating-net signal, against `side` in a ply's
// flags.
constexpr bool MateThreatAgainst(uint32_t flags, int side) { return (flags & MateThreatBit(side)) != 0; }
constexpr bool MatingNetAgainst(uint32_t flags, int side) { return (flags & MatingNetBit(side)) != 0; }

} // namespace quendra
